// What the launched program receives, as the stand-in recorded it, and that
// Varnel leaves its own folder untouched.
#include <gtest/gtest.h>

#include "varnel_rig.h"

namespace e2e {
namespace {

void ClickStart(TVarnelRig& rig) { ::PostMessageW(rig.Control(kStartId), BM_CLICK, 0, 0); }

void ExpectLaunchOf(const TVarnelRig& rig, const TRecord& record, const std::wstring& params) {
  const TSplitCommandLine split = SplitProgramToken(record.CommandLine);
  EXPECT_TRUE(SamePath(rig.TargetPath(), split.Program))
      << "command line " << testing::PrintToString(record.CommandLine);
  EXPECT_TRUE(SamePath(rig.TargetPath(), record.ModulePath)) << testing::PrintToString(record.ModulePath);
  // One blank separates the program from the parameters, which follow unchanged.
  const std::wstring wantRest = params.empty() ? L"" : L" " + params;
  if (params.empty()) {
    EXPECT_TRUE(split.Rest.find_first_not_of(L' ') == std::wstring::npos)
        << "no parameters expected: " << testing::PrintToString(record.CommandLine);
  } else {
    EXPECT_EQ(wantRest, split.Rest) << testing::PrintToString(record.CommandLine);
  }
  EXPECT_TRUE(SamePath(rig.WorkDirectory(), record.CurrentDirectory))
      << "the target runs in Varnel's current directory, got " << testing::PrintToString(record.CurrentDirectory);
  EXPECT_FALSE(SamePath(rig.Folder(), record.CurrentDirectory));
  // The shell hands the show command on in STARTUPINFO; a target that obeys
  // it would open minimised or hidden with anything but SW_SHOWNORMAL.
  EXPECT_TRUE(record.UsesShowWindow) << "STARTF_USESHOWWINDOW not set";
  EXPECT_EQ(SW_SHOWNORMAL, record.ShowWindow) << "wShowWindow";
}

TEST(Launch, StartPassesFieldAndCurrentDirectory) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"/open a.txt"));
  ClickStart(rig);
  const auto records = rig.WaitForRecords(1);
  ASSERT_EQ(1u, records.size());
  ExpectLaunchOf(rig, records[0], L"/open a.txt");
}

TEST(Launch, EditedFieldPassedUnchangedEveryPress) {
  struct TCase {
    const char* name;
    std::wstring text;
  };
  const TCase cases[] = {
      {"leading and trailing blanks added", L"   /open  \"a b.txt\"  "},
      {"inner quotes and tabs", L"-a \"x\ty\" -b"},
      {"emptied field", L""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVarnelRig rig(L"Tool.exe", true);
    ASSERT_TRUE(rig.StartQuoted(L"/open a.txt"));
    const HWND edit = rig.Control(kEditId);
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.text.c_str()));
    ASSERT_EQ(c.text, TextOf(edit));
    ClickStart(rig);
    ASSERT_EQ(1u, rig.WaitForRecords(1).size());
    ClickStart(rig);
    const auto records = rig.WaitForRecords(2);
    ASSERT_EQ(2u, records.size()) << "each press launches once more";
    for (const TRecord& r : records) ExpectLaunchOf(rig, r, c.text);
    EXPECT_EQ(c.text, TextOf(edit)) << "the field stays as the user left it";
    EXPECT_TRUE(::IsWindowEnabled(rig.Control(kStartId)));
  }
}

TEST(Launch, NothingWrittenIntoTheFolder) {
  TVarnelRig rig(L"Tool.exe", true);
  const auto before = rig.ListFolder();
  ASSERT_EQ(2u, before.size());
  ASSERT_TRUE(rig.StartQuoted(L"/open a.txt"));
  ClickStart(rig);
  ASSERT_EQ(1u, rig.WaitForRecords(1).size());
  rig.PressKey(VK_ESCAPE);
  ASSERT_TRUE(rig.WaitForExit());
  EXPECT_TRUE(before == rig.ListFolder()) << "names, sizes or write times changed";
}

TEST(Launch, TargetAppearingLaterDoesNotEnableStart) {
  TVarnelRig rig(L"Tool.exe", false);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  ASSERT_FALSE(::IsWindowEnabled(rig.Control(kStartId)));
  // Varnel looked once, while its window was built.
  ASSERT_TRUE(::CopyFileW(rig.ExePath().c_str(), rig.TargetPath().c_str(), TRUE));
  ::Sleep(500);
  EXPECT_FALSE(::IsWindowEnabled(rig.Control(kStartId)));
  EXPECT_TRUE(IsDefaultButton(rig.Control(kExitId)));
}

}  // namespace
}  // namespace e2e
