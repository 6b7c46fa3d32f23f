// The own path near the longest one Wine can start an exe from. Longer own
// paths are covered by tests/forms/module_file_name_test.cpp through a fake
// GetModuleFileNameW, because no exe can be started from them here.
#include <gtest/gtest.h>

#include <string>

#include "varnel_rig.h"

namespace e2e {
namespace {

// Wine 8 starts an exe from a path of at most MAX_PATH - 1 units.
constexpr size_t kLongestStartablePath = MAX_PATH - 1;
constexpr size_t kRenamedGrowth = 8;  // "-Renamed"

std::wstring FileNameOf(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

// Whether the file has a short name, which Windows can be set not to make
// for new files: the short form's last name differs from the long one.
bool HasShortName(const std::wstring& path) {
  std::wstring shortForm(32768, L'\0');
  const DWORD n = ::GetShortPathNameW((L"\\\\?\\" + path).c_str(), shortForm.data(), 32768);
  if (n == 0 || n >= 32768) return false;
  shortForm.resize(n);
  return FileNameOf(shortForm) != FileNameOf(path);
}

TEST(LongOwnPath, WineStartsNoExeFromAPathOf260UnitsOrMore) {
  // Checks the premise of the seam above: if this ever fails, Varnel can be
  // started from a longer path and tested end to end there.
  TVarnelRig rig(TOwnPathLength{MAX_PATH}, false);
  ASSERT_EQ(static_cast<size_t>(MAX_PATH), rig.ExePath().size());
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(rig.ExePath().c_str())) << "the copy is there";
  std::wstring line = L"\"" + rig.ExePath() + L"\"";
  line.push_back(L'\0');
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL started = ::CreateProcessW(rig.ExePath().c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        rig.WorkDirectory().c_str(), &si, &pi);
  if (started) {
    THandle process(pi.hProcess), thread(pi.hThread);
    ::TerminateProcess(process.Get(), 0);
    ::WaitForSingleObject(process.Get(), 5000);
  }
  EXPECT_FALSE(started) << "Wine started an exe from a path of " << MAX_PATH << " units";
}

// An own path of 252 to 259 units gives a target path of 260 to 267, which
// Windows' file functions take only in "\\?\" form and its shell not at all:
// the existence test asks in that form, and Start hands the shell the short
// form. Wine's file functions do not enforce the limit, so Start being
// enabled shows little here (the recorded probe in the invocation tests
// does); but Wine's shell cannot start a path of 260 units or more either,
// so a launch that arrives shows that the short form was handed on.
TEST(LongOwnPath, TargetsOf259To267UnitsAreFoundAndLaunched) {
  struct TCase {
    const char* name;
    size_t ownLength;
    bool shortForm;  // whether the shell is handed the target's short form
  };
  const TCase cases[] = {
      {"target at the longest plain path", kLongestStartablePath - kRenamedGrowth, false},
      {"target one unit beyond it", kLongestStartablePath - kRenamedGrowth + 1, true},
      {"own path at the longest path Wine starts", kLongestStartablePath, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVarnelRig rig(TOwnPathLength{c.ownLength}, true);
    if (c.shortForm && !HasShortName(rig.TargetPath()))
      GTEST_SKIP() << "this volume keeps no short names: a target of 260 units or more has no path the shell takes";
    ASSERT_EQ(c.ownLength, rig.ExePath().size());
    ASSERT_EQ(c.ownLength + kRenamedGrowth, rig.TargetPath().size());
    ASSERT_TRUE(rig.StartQuoted(L"/deep path"));
    EXPECT_EQ(L"/deep path", TextOf(rig.Control(kEditId)));
    EXPECT_EQ(L"Start " + FileNameOf(rig.TargetPath()), TextOf(rig.Control(kStartId)));
    EXPECT_TRUE(::IsWindowEnabled(rig.Control(kStartId))) << "the target file is there";
    ::PostMessageW(rig.Control(kStartId), BM_CLICK, 0, 0);
    const auto records = rig.WaitForRecords(1);
    ASSERT_EQ(1u, records.size()) << "the shell started nothing";
    EXPECT_TRUE(SamePath(rig.TargetPath(), records[0].ModulePath)) << testing::PrintToString(records[0].ModulePath);
    const TSplitCommandLine split = SplitProgramToken(records[0].CommandLine);
    EXPECT_TRUE(SamePath(rig.TargetPath(), split.Program)) << testing::PrintToString(split.Program);
    if (c.shortForm) {
      EXPECT_LE(split.Program.size(), kLongestStartablePath) << testing::PrintToString(split.Program);
      EXPECT_NE(0u, split.Program.compare(0, 4, L"\\\\?\\")) << "the shell takes no \\\\?\\ path";
    } else {
      EXPECT_EQ(rig.TargetPath(), split.Program) << "the full path itself";
    }
    EXPECT_EQ(L" /deep path", split.Rest);
    EXPECT_TRUE(rig.ExitsByItsButton());
  }
}

}  // namespace
}  // namespace e2e
