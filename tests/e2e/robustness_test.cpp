// The real program at the edges: the longest command line the system
// passes, characters outside the basic plane and unpaired surrogates, many
// instances and many presses at once, a target that vanishes after the window
// opened, and one held open without sharing before it opens.
#include <gtest/gtest.h>

#include <string>

#include "varnel_rig.h"

namespace e2e {
namespace {

// CreateProcessW takes at most 32,767 code units, its terminator included.
constexpr size_t kLongestCommandLine = 32766;

void ClickStart(TVarnelRig& rig, size_t i = 0) { ::PostMessageW(rig.Control(kStartId, i), BM_CLICK, 0, 0); }

// Printable text with blanks inside, so that a shift or a lost unit shows.
std::wstring Filler(size_t units) {
  std::wstring text;
  text.reserve(units);
  for (size_t i = 0; i < units; ++i) {
    text.push_back(i % 61 == 60 ? L' ' : static_cast<wchar_t>(L'A' + i % 53));
  }
  if (!text.empty()) text.back() = L'Z';  // trimming must have nothing to take
  return text;
}

// Index of the first code unit where the two differ, or npos.
size_t FirstDifference(const std::wstring& a, const std::wstring& b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return i;
  }
  return a.size() == b.size() ? std::wstring::npos : n;
}

#define EXPECT_SAME_UNITS(want, got)                        \
  EXPECT_EQ(std::wstring::npos, FirstDifference(want, got)) \
      << "lengths " << (want).size() << " and " << (got).size() << ", first difference at the index shown"

void ExpectExitWithZero(TVarnelRig& rig, size_t i = 0) {
  ASSERT_TRUE(rig.Answers(i)) << "the window stopped answering";
  ::PostMessageW(rig.Control(kExitId, i), BM_CLICK, 0, 0);
  ASSERT_TRUE(rig.WaitForExit(i));
  EXPECT_EQ(0u, rig.ExitCode(i));
}

TEST(LongestCommandLine, FieldHoldsEveryUnit) {
  TVarnelRig rig(L"Tool.exe", true);
  const std::wstring head = L"\"" + rig.ExePath() + L"\" ";
  const std::wstring params = Filler(kLongestCommandLine - head.size());
  ASSERT_EQ(kLongestCommandLine, (head + params).size());
  ASSERT_TRUE(rig.Start(head + params));
  const std::wstring shown = TextOf(rig.Control(kEditId));
  EXPECT_SAME_UNITS(params, shown);
  ExpectExitWithZero(rig);
}

TEST(LongestCommandLine, TargetLineAtTheLimitArrivesWhole) {
  // The shell builds "<quoted target> <params>"; sized so that this is the
  // longest line there is, Varnel's own line is 8 units ("-Renamed") shorter.
  TVarnelRig rig(L"Tool.exe", true);
  const std::wstring targetHead = L"\"" + rig.TargetPath() + L"\" ";
  const std::wstring params = Filler(kLongestCommandLine - targetHead.size());
  ASSERT_TRUE(rig.StartQuoted(params));
  EXPECT_SAME_UNITS(params, TextOf(rig.Control(kEditId)));
  ClickStart(rig);
  const auto records = rig.WaitForRecords(1);
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(kLongestCommandLine, records[0].CommandLine.size());
  const TSplitCommandLine split = SplitProgramToken(records[0].CommandLine);
  EXPECT_TRUE(SamePath(rig.TargetPath(), split.Program));
  EXPECT_SAME_UNITS(L" " + params, split.Rest);
  ExpectExitWithZero(rig);
}

TEST(LongestCommandLine, StartAtOwnLimitLeavesTheWindowWorking) {
  // At Varnel's own limit the target's line would be 8 units too long.
  // Wine 8's shell does not fail here: CreateProcessW cuts any longer line to
  // 32,766 units and starts the target with it, so the stand-in sees the
  // line less its last 8 units and no message box comes. Windows refuses the
  // launch instead, and its shell may report that in a box owned by the
  // window. Either way Varnel carries on.
  TVarnelRig rig(L"Tool.exe", true);
  const std::wstring head = L"\"" + rig.ExePath() + L"\" ";
  const std::wstring params = Filler(kLongestCommandLine - head.size());
  ASSERT_TRUE(rig.Start(head + params));
  ClickStart(rig);
  const std::wstring wanted = L"\"" + rig.TargetPath() + L"\" " + params;
  ASSERT_GT(wanted.size(), kLongestCommandLine);
  bool settled = WaitUntil([&] { return !rig.Records().empty() || rig.OtherWindow() != nullptr; });
  EXPECT_TRUE(settled) << "neither a launch nor a message from the shell";
  rig.DismissShellMessage(std::chrono::milliseconds(500));
  for (const TRecord& r : rig.Records()) {
    // What got through is the front of the line, never something else.
    EXPECT_LE(r.CommandLine.size(), kLongestCommandLine);
    EXPECT_EQ(wanted.substr(0, r.CommandLine.size()), r.CommandLine);
  }
  EXPECT_SAME_UNITS(params, TextOf(rig.Control(kEditId)));
  EXPECT_TRUE(::IsWindowEnabled(rig.Control(kStartId)));
  ExpectExitWithZero(rig);
}

TEST(UnusualCodeUnits, PassThroughFieldAndLaunchUnchanged) {
  // The stand-in stores its command line as the UTF-16 it got, so any
  // conversion on the way would show as a changed unit.
  struct TCase {
    const char* name;
    std::wstring params;
  };
  const TCase cases[] = {
      {"U+1F600 as a surrogate pair", L"smile \xD83D\xDE00 twice\xD83D\xDE00"},
      {"lone high surrogate inside",
       L"a\xD800"
       L"b c"},
      {"lone low surrogate inside",
       L"a\xDC00"
       L"b c"},
      {"pair in the wrong order", L"x\xDE00\xD83Dy"},
      {"lone surrogates at both ends", L"\xDC00 mid \xD800"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVarnelRig rig(L"Tool.exe", true);
    ASSERT_TRUE(rig.StartQuoted(c.params));
    EXPECT_SAME_UNITS(c.params, TextOf(rig.Control(kEditId)));
    ClickStart(rig);
    const auto records = rig.WaitForRecords(1);
    ASSERT_EQ(1u, records.size());
    EXPECT_SAME_UNITS(L" " + c.params, SplitProgramToken(records[0].CommandLine).Rest);
    ExpectExitWithZero(rig);
  }
}

TEST(ManyInstances, TwentyFromOneFolderStayIndependent) {
  // All twenty are the same exe in the same folder, beside one target.
  constexpr size_t kCount = 20;
  TVarnelRig rig(L"Tool.exe", true);
  auto params = [](size_t i) { return L"instance " + std::to_wstring(i) + L" of many"; };
  for (size_t i = 0; i < kCount; ++i) ASSERT_TRUE(rig.StartQuoted(params(i))) << i;
  for (size_t i = 0; i < kCount; ++i) EXPECT_EQ(params(i), TextOf(rig.Control(kEditId, i))) << i;
  for (size_t closed = 0; closed < kCount; ++closed) {
    SCOPED_TRACE("closing instance " + std::to_string(closed));
    ::PostMessageW(rig.Control(kExitId, closed), BM_CLICK, 0, 0);
    // Its exit code is read at the end; the window going is what counts here.
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(rig.Window(closed)); }));
    for (size_t i = closed + 1; i < kCount; ++i) {
      ASSERT_TRUE(rig.Answers(i)) << "instance " << i << " stopped answering";
      EXPECT_EQ(params(i), TextOf(rig.Control(kEditId, i))) << i;
    }
  }
  for (size_t i = 0; i < kCount; ++i) {
    ASSERT_TRUE(rig.WaitForExit(i)) << i;
    EXPECT_EQ(0u, rig.ExitCode(i)) << i;
  }
  EXPECT_TRUE(rig.Records().empty());
}

TEST(ManyPresses, FiftyQuickStartsGiveFiftyLaunches) {
  constexpr size_t kPresses = 50;
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"/burst"));
  // All posted at once: the window takes them as fast as its queue allows.
  for (size_t i = 0; i < kPresses; ++i) ClickStart(rig);
  auto records = rig.WaitForRecords(kPresses, std::chrono::milliseconds(60000));
  ASSERT_EQ(kPresses, records.size());
  ::Sleep(1000);  // a stray extra launch would show by now
  records = rig.Records();
  EXPECT_EQ(kPresses, records.size());
  for (const TRecord& r : records) EXPECT_EQ(L" /burst", SplitProgramToken(r.CommandLine).Rest);
  ExpectExitWithZero(rig);
}

TEST(TargetChangedLater, DeletedTargetKeepsStartAndFailsInTheShell) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  ASSERT_TRUE(::DeleteFileW(rig.TargetPath().c_str()));
  // Varnel looked once, while its window was built.
  EXPECT_TRUE(::IsWindowEnabled(rig.Control(kStartId)));
  EXPECT_TRUE(IsDefaultButton(rig.Control(kStartId)));
  ClickStart(rig);
  // Windows' shell reports the missing file in a box owned by the window,
  // which must be gone before Exit is clicked: wait for it in full there.
  // Wine 8's ShellExecuteW shows nothing (it asks with SEE_MASK_FLAG_NO_UI)
  // and just returns its error.
  rig.DismissShellMessage(RunningUnderWine() ? std::chrono::milliseconds(2000) : kPatience);
  EXPECT_TRUE(rig.Records().empty());
  EXPECT_TRUE(::IsWindowEnabled(rig.Control(kStartId)));
  ExpectExitWithZero(rig);
}

TEST(TargetHeldOpen, WithoutSharingStillAnswersAttributesSoStartIsEnabled) {
  TVarnelRig rig(L"Tool.exe", true);
  // Held by this process, which is not Varnel's: no sharing at all.
  TFileHandle lock(
      ::CreateFileW(rig.TargetPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(lock);
  TFileHandle second(::CreateFileW(rig.TargetPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_FALSE(second);
  ASSERT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), ::GetLastError()) << "the lock does not deny sharing";
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  EXPECT_TRUE(::IsWindowEnabled(rig.Control(kStartId)));
  EXPECT_FALSE(IsDefaultButton(rig.Control(kExitId)));
  lock.Reset();
  ExpectExitWithZero(rig);
}

}  // namespace
}  // namespace e2e
