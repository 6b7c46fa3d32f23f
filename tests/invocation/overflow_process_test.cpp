// What length arithmetic that would wrap does to a real process: it raises
// EXCEPTION_INT_OVERFLOW, as not continuable, nothing handles it, and the
// process ends on it with that code. The test runs the helper program under
// the debugging API, so it sees the exception's second, unhandled chance
// itself, and no crash dialog or system debugger is shown.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "unique_handle.h"

namespace {

struct TOutcome {
  bool Ended = false;               // the process exited while watched
  DWORD ExitCode = STILL_ACTIVE;
  bool RaisedOverflow = false;      // EXCEPTION_INT_OVERFLOW, first chance
  bool OverflowContinuable = false;
  bool OverflowUnhandled = false;   // and its second chance: nothing handled it
};

// Runs the helper with one operation and follows it until it ends.
TOutcome RunHelper(const std::wstring& operation) {
  TOutcome outcome;
  std::wstring commandLine = L"\"" + std::wstring(OVERFLOW_HELPER_PATH) + L"\" " + operation;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr,
                        nullptr, &startup, &started)) {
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
          } else {
            outcome.OverflowUnhandled = true;
          }
        }
        break;
      }
      case EXIT_PROCESS_DEBUG_EVENT:
        outcome.Ended = true;
        outcome.ExitCode = event.u.ExitProcess.dwExitCode;
        break;
      default:
        break;
    }
    ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    if (outcome.Ended) break;
  }
  ::WaitForSingleObject(process.Get(), 30000);
  return outcome;
}

struct TCase {
  const wchar_t* Operation;
  bool Overflows;
};

// Each wrap, and the largest result that still fits beside it.
const TCase kCases[] = {
    {L"add-max-1", true},
    {L"add-1-max", true},
    {L"add-max-0", false},
    {L"int-max+1", true},
    {L"int-max", false},
};

TEST(CheckedArithmeticProcess, EndsOnAnOverflowAndOnlyThen) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "operation " << std::string(c.Operation, c.Operation + wcslen(c.Operation)));
    const TOutcome outcome = RunHelper(c.Operation);
    ASSERT_TRUE(outcome.Ended);
    if (c.Overflows) {
      EXPECT_TRUE(outcome.RaisedOverflow);
      EXPECT_FALSE(outcome.OverflowContinuable);
      EXPECT_TRUE(outcome.OverflowUnhandled);
      EXPECT_EQ(static_cast<DWORD>(EXCEPTION_INT_OVERFLOW), outcome.ExitCode);
    } else {
      EXPECT_FALSE(outcome.RaisedOverflow);
      EXPECT_EQ(0u, outcome.ExitCode);
    }
  }
}

}  // namespace
