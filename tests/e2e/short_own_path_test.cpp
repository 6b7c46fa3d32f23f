// Started by its short (8.3) form, Varnel is told that form as its own path
// ("the same format that was specified when the module was loaded"): the
// field is cut against it, and the target is named and started by its long
// name all the same.
#include <gtest/gtest.h>

#include <string>

#include "varnel_rig.h"

namespace e2e {
namespace {

std::wstring ShortPathOf(const std::wstring& path) {
  wchar_t buffer[MAX_PATH * 4] = {};
  const DWORD n = ::GetShortPathNameW(path.c_str(), buffer, MAX_PATH * 4);
  return n != 0 && n < MAX_PATH * 4 ? std::wstring(buffer, n) : std::wstring();
}

TEST(ShortOwnPath, TargetIsNamedAndStartedByItsLongName) {
  struct TCase {
    const char* name;
    bool byWineLoader;
  };
  // CreateProcessW under Wine reports the long own path, so there only the
  // loader's way shows the short one; on Windows the first case does.
  const TCase cases[] = {{"by CreateProcessW", false}, {"by Wine's loader", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.byWineLoader && !RunningUnderWine()) continue;
    // Both the file name and the rig's folder are too long for 8.3.
    TVarnelRig rig(L"ToolLongName.exe", true);
    const std::wstring shortPath = ShortPathOf(rig.ExePath());
    ASSERT_FALSE(shortPath.empty()) << "no short form of " << testing::PrintToString(rig.ExePath());
    if (shortPath == rig.ExePath()) GTEST_SKIP() << "no short names on this volume";
    // Windows makes TOOLLO~1.EXE of it, Wine a hashed TOOL~CT4.EXE.
    const std::wstring shortFolder = shortPath.substr(0, shortPath.rfind(L'\\') + 1);
    ASSERT_NE(L"ToolLongName.exe", shortPath.substr(shortFolder.size())) << testing::PrintToString(shortPath);
    ASSERT_LT(shortFolder.size(), rig.Folder().size())
        << "the folder's short form too: " << testing::PrintToString(shortPath);
    const std::wstring line = L"\"" + shortPath + L"\" /open a.txt";
    if (c.byWineLoader) {
      ASSERT_TRUE(rig.StartByWineLoader(shortPath, L"/open a.txt"));
    } else {
      ASSERT_TRUE(rig.Start(line));
    }
    // The loader passes the path on as it was given, quoted, and reports it
    // so; the field is cut against the own path as reported, so it shows the
    // whole line where the long one is reported.
    const std::wstring field = TextOf(rig.Control(kEditId));
    if (c.byWineLoader)
      EXPECT_EQ(L"/open a.txt", field) << "Wine's loader reported another own path than the short one";
    else
      EXPECT_TRUE(field == L"/open a.txt" || field == line) << testing::PrintToString(field);
    EXPECT_EQ(L"Start ToolLongName-Renamed.exe", TextOf(rig.Control(kStartId)));
    ASSERT_TRUE(::IsWindowEnabled(rig.Control(kStartId))) << "the target file is there";
    ::PostMessageW(rig.Control(kStartId), BM_CLICK, 0, 0);
    const auto records = rig.WaitForRecords(1);
    ASSERT_EQ(1u, records.size()) << "the shell started nothing";
    EXPECT_TRUE(SamePath(rig.TargetPath(), records[0].ModulePath)) << testing::PrintToString(records[0].ModulePath);
    const TSplitCommandLine split = SplitProgramToken(records[0].CommandLine);
    EXPECT_EQ(rig.TargetPath(), split.Program) << "handed on by its long name";
    EXPECT_EQ(L" " + field, split.Rest);
    EXPECT_TRUE(rig.ExitsByItsButton());
  }
}

}  // namespace
}  // namespace e2e
