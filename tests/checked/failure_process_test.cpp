// A failed run-time check of the checked build ends a GUI process at once,
// on an illegal instruction where the check failed: libstdc++'s assertions
// as well as GCC's undefined-behaviour checks. No message box of the C
// runtime may hold the process open, and nothing may go on past the fault.
// The helper runs under the debugging API, so the test sees the exception's
// last, unhandled chance itself, and no crash dialog or system debugger is
// shown (without a debugger, Windows shows its Application Error dialog).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "built_file.h"
#include "debugged_process.h"

namespace {

struct TOutcome {
  TDebuggedRun Run;
  DWORD FirstException = 0;  // the first one other than the loader's breakpoint
  bool Unhandled = false;    // its last chance came: nothing handled it
};

// A process held by a message box waits for a click for ever; this long is
// far more than the helper needs to start and fail.
constexpr DWORD kEndWithin = 30000;

TOutcome RunHelper(const std::wstring& operation) {
  TOutcome outcome;
  const std::wstring commandLine = L"\"" + BuiltFile(CHECKED_FAILURE_HELPER_PATH) + L"\" " + operation;
  outcome.Run = RunUnderDebugger(commandLine, kEndWithin, [&](const DEBUG_EVENT& event) {
    if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT) {
      const DWORD code = event.u.Exception.ExceptionRecord.ExceptionCode;
      if (code != EXCEPTION_BREAKPOINT && outcome.FirstException == 0) outcome.FirstException = code;
      if (code != EXCEPTION_BREAKPOINT && !event.u.Exception.dwFirstChance) outcome.Unhandled = true;
    }
    return PassExceptionsOn(event);
  });
  return outcome;
}

struct TCase {
  const wchar_t* Operation;
  bool Faults;
};

// Each fault, and the same operations within bounds beside them.
const TCase kCases[] = {
    {L"string-index-past-end", true},  // libstdc++: std::wstring::operator[]
    {L"view-index-at-end", true},      // libstdc++: std::wstring_view::operator[]
    {L"signed-overflow", true},        // GCC: -fsanitize=signed-integer-overflow
    {L"in-range", false},
};

TEST(CheckedBuildFailure, EndsTheGuiProcessOnATrapAtOnce) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "operation " << std::string(c.Operation, c.Operation + wcslen(c.Operation)));
    const TOutcome outcome = RunHelper(c.Operation);
    ASSERT_TRUE(outcome.Run.Ended) << "still running after " << kEndWithin
                                   << " ms, visible windows:" << outcome.Run.OpenWindows;
    if (c.Faults) {
      EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ILLEGAL_INSTRUCTION), outcome.FirstException)
          << std::hex << outcome.FirstException;
      EXPECT_TRUE(outcome.Unhandled);
      EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ILLEGAL_INSTRUCTION), outcome.Run.ExitCode)
          << std::hex << outcome.Run.ExitCode;
    } else {
      EXPECT_EQ(0u, outcome.FirstException) << std::hex << outcome.FirstException;
      EXPECT_EQ(0u, outcome.Run.ExitCode);
    }
  }
}

}  // namespace
