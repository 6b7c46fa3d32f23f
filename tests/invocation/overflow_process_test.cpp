// What length arithmetic that would wrap does to a real process: it raises
// EXCEPTION_INT_OVERFLOW, as not continuable, and the process ends with that
// code, also when a debugger answers that it has handled the exception. The
// test runs the helper program under the debugging API, so it sees the
// exception's chances itself, and no crash dialog or system debugger is
// shown.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "unique_handle.h"

namespace {

struct TOutcome {
  bool Ended = false;  // the process exited while watched
  DWORD ExitCode = STILL_ACTIVE;
  bool RaisedOverflow = false;  // EXCEPTION_INT_OVERFLOW, first chance
  bool OverflowContinuable = false;
  bool OverflowUnhandled = false;  // and its second chance: nothing handled it
  bool Returned = false;           // the operation came back to its caller
};

// What the debugger answers to the overflow's first chance: pass it back to
// the helper, as a debugger that only watches does, or declare it handled,
// which makes RaiseException return.
enum class TAnswer { Pass, Handled };

// Runs the helper with one operation and follows it until it ends.
TOutcome RunHelper(const std::wstring& operation, TAnswer answer) {
  TOutcome outcome;
  std::wstring commandLine = L"\"" + std::wstring(OVERFLOW_HELPER_PATH) + L"\" " + operation;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr,
                        &startup, &started)) {
    ADD_FAILURE() << "cannot start the helper, error " << ::GetLastError();
    return outcome;
  }
  const THandle process(started.hProcess);
  const THandle thread(started.hThread);
  for (;;) {
    DEBUG_EVENT event{};
    if (!::WaitForDebugEvent(&event, 30000)) {
      ADD_FAILURE() << "the helper neither ended nor raised anything within 30 s";
      ::TerminateProcess(process.Get(), 1);
      return outcome;
    }
    DWORD status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile) ::CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile) ::CloseHandle(event.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT: {
        const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
        // The loader's breakpoint for the debugger is ours to pass; every
        // other exception goes back to the helper, to be handled there or not.
        if (record.ExceptionCode != EXCEPTION_BREAKPOINT) status = DBG_EXCEPTION_NOT_HANDLED;
        if (record.ExceptionCode == EXCEPTION_INT_OVERFLOW) {
          if (event.u.Exception.dwFirstChance) {
            outcome.RaisedOverflow = true;
            outcome.OverflowContinuable = (record.ExceptionFlags & EXCEPTION_NONCONTINUABLE) == 0;
            if (answer == TAnswer::Handled) status = DBG_CONTINUE;
          } else {
            outcome.OverflowUnhandled = true;
          }
        }
        break;
      }
      case OUTPUT_DEBUG_STRING_EVENT: outcome.Returned = true; break;
      case EXIT_PROCESS_DEBUG_EVENT:
        outcome.Ended = true;
        outcome.ExitCode = event.u.ExitProcess.dwExitCode;
        break;
      default: break;
    }
    ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    if (outcome.Ended) break;
  }
  ::WaitForSingleObject(process.Get(), 30000);
  return outcome;
}

struct TCase {
  const wchar_t* Operation;
  TAnswer Answer;
  bool Overflows;
};

// Each wrap, and the largest result that still fits beside it; a string asked
// to hold more than it can, through the exe's own length-error path; and a
// debugger that answers "handled", after which the process must still end.
const TCase kCases[] = {
    {L"add-max-1", TAnswer::Pass, true},    {L"add-1-max", TAnswer::Pass, true},
    {L"add-max-0", TAnswer::Pass, false},   {L"int-max+1", TAnswer::Pass, true},
    {L"int-max", TAnswer::Pass, false},     {L"reserve-past-max", TAnswer::Pass, true},
    {L"reserve-100", TAnswer::Pass, false}, {L"add-max-1", TAnswer::Handled, true},
    {L"int-max+1", TAnswer::Handled, true}, {L"reserve-past-max", TAnswer::Handled, true},
};

TEST(CheckedArithmeticProcess, EndsOnAnOverflowAndOnlyThen) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "operation " << std::string(c.Operation, c.Operation + wcslen(c.Operation))
                                    << (c.Answer == TAnswer::Handled ? ", the debugger answers handled" : ""));
    const TOutcome outcome = RunHelper(c.Operation, c.Answer);
    ASSERT_TRUE(outcome.Ended);
    if (c.Overflows) {
      EXPECT_TRUE(outcome.RaisedOverflow);
      EXPECT_FALSE(outcome.OverflowContinuable);
      // Handled at the first chance, the exception has no second one.
      EXPECT_EQ(c.Answer == TAnswer::Pass, outcome.OverflowUnhandled);
      EXPECT_FALSE(outcome.Returned) << "code after the overflow ran";
      EXPECT_EQ(static_cast<DWORD>(EXCEPTION_INT_OVERFLOW), outcome.ExitCode);
    } else {
      EXPECT_FALSE(outcome.RaisedOverflow);
      EXPECT_TRUE(outcome.Returned);
      EXPECT_EQ(0u, outcome.ExitCode);
    }
  }
}

}  // namespace
