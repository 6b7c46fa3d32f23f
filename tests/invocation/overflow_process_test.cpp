// What length arithmetic that would wrap does to a real process: it raises
// EXCEPTION_INT_OVERFLOW, as not continuable, and the process ends with that
// code, also when a debugger answers that it has handled the exception. The
// test runs the helper program under the debugging API, so it sees the
// exception's chances itself, and no crash dialog or system debugger is
// shown.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "built_file.h"
#include "debugged_process.h"

namespace {

struct TOutcome {
  TDebuggedRun Run;
  bool RaisedOverflow = false;  // EXCEPTION_INT_OVERFLOW, first chance
  bool OverflowContinuable = false;
  bool OverflowUnhandled = false;  // and its second chance: nothing handled it
  bool Returned = false;           // the operation came back to its caller
};

// Who, if anyone, continues after the overflow: nobody (the debugger only
// watches and passes it back); the debugger, which declares it handled at its
// first chance and so makes RaiseException return; or a vectored handler in
// the helper that returns EXCEPTION_CONTINUE_EXECUTION.
enum class TContinuedBy { Nobody, Debugger, VectoredHandler };

// Runs the helper with one operation and follows it until it ends.
TOutcome RunHelper(const std::wstring& operation, TContinuedBy continuedBy) {
  TOutcome outcome;
  const std::wstring commandLine = L"\"" + BuiltFile(OVERFLOW_HELPER_PATH) + L"\" " + operation +
                                   (continuedBy == TContinuedBy::VectoredHandler ? L" vectored-continue" : L"");
  outcome.Run = RunUnderDebugger(commandLine, 30000, [&](const DEBUG_EVENT& event) {
    if (event.dwDebugEventCode == OUTPUT_DEBUG_STRING_EVENT) outcome.Returned = true;
    if (event.dwDebugEventCode != EXCEPTION_DEBUG_EVENT) return PassExceptionsOn(event);
    const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
    if (record.ExceptionCode != EXCEPTION_INT_OVERFLOW) return PassExceptionsOn(event);
    if (!event.u.Exception.dwFirstChance) {
      outcome.OverflowUnhandled = true;
      return PassExceptionsOn(event);
    }
    outcome.RaisedOverflow = true;
    outcome.OverflowContinuable = (record.ExceptionFlags & EXCEPTION_NONCONTINUABLE) == 0;
    return continuedBy == TContinuedBy::Debugger ? static_cast<DWORD>(DBG_CONTINUE) : PassExceptionsOn(event);
  });
  return outcome;
}

struct TCase {
  const wchar_t* Operation;
  TContinuedBy ContinuedBy;
  bool Overflows;
};

constexpr auto kNobody = TContinuedBy::Nobody;
constexpr auto kDebugger = TContinuedBy::Debugger;
constexpr auto kVectored = TContinuedBy::VectoredHandler;

// Each wrap, and the largest result that still fits beside it; a string
// asked to hold more than it can, through the exe's own length-error path;
// and overflows that somebody continues, after which the process must still
// end. One row a line:
// clang-format off
const TCase kCases[] = {
    {L"add-max-1", kNobody, true},
    {L"add-1-max", kNobody, true},
    {L"add-max-0", kNobody, false},
    {L"int-max+1", kNobody, true},
    {L"int-max", kNobody, false},
    {L"reserve-past-max", kNobody, true},
    {L"reserve-100", kNobody, false},
    {L"add-max-1", kDebugger, true},
    {L"int-max+1", kDebugger, true},
    {L"reserve-past-max", kDebugger, true},
    {L"add-max-1", kVectored, true},
    {L"reserve-past-max", kVectored, true},
};
// clang-format on

const char* Description(TContinuedBy continuedBy) {
  switch (continuedBy) {
    case TContinuedBy::Nobody: return "";
    case TContinuedBy::Debugger: return ", the debugger continues it";
    case TContinuedBy::VectoredHandler: return ", a vectored handler continues it";
  }
  return "?";
}

TEST(CheckedArithmeticProcess, EndsOnAnOverflowAndOnlyThen) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "operation " << std::string(c.Operation, c.Operation + wcslen(c.Operation))
                                    << Description(c.ContinuedBy));
    const TOutcome outcome = RunHelper(c.Operation, c.ContinuedBy);
    ASSERT_TRUE(outcome.Run.Ended) << "still running after 30 s, visible windows:" << outcome.Run.OpenWindows;
    if (!c.Overflows) {
      EXPECT_FALSE(outcome.RaisedOverflow);
      EXPECT_TRUE(outcome.Returned);
      EXPECT_EQ(0u, outcome.Run.ExitCode);
      continue;
    }
    EXPECT_TRUE(outcome.RaisedOverflow);
    EXPECT_FALSE(outcome.OverflowContinuable);
    // Continued, the exception has no second chance.
    EXPECT_EQ(c.ContinuedBy == kNobody, outcome.OverflowUnhandled);
    EXPECT_FALSE(outcome.Returned) << "code after the overflow ran";
    if (c.ContinuedBy == kVectored) {
      // Where the system refuses a vectored handler's continuation, as
      // RaiseException's page says of any attempt, it raises
      // EXCEPTION_NONCONTINUABLE_EXCEPTION instead, which also ends the
      // process; Wine lets the handler continue, and TerminateProcess ends it.
      EXPECT_TRUE(outcome.Run.ExitCode == static_cast<DWORD>(EXCEPTION_INT_OVERFLOW) ||
                  outcome.Run.ExitCode == static_cast<DWORD>(EXCEPTION_NONCONTINUABLE_EXCEPTION))
          << "exit code " << std::hex << outcome.Run.ExitCode;
    } else {
      EXPECT_EQ(static_cast<DWORD>(EXCEPTION_INT_OVERFLOW), outcome.Run.ExitCode);
    }
  }
}

}  // namespace
