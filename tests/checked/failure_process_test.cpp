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

#include "unique_handle.h"

namespace {

struct TOutcome {
  bool Ended = false;
  DWORD ExitCode = STILL_ACTIVE;
  DWORD FirstException = 0;  // the first one other than the loader's breakpoint
  bool Unhandled = false;    // its last chance came: nothing handled it
  std::string OpenWindows;   // what kept the process from ending, if it did not
};

struct TWindowSearch {
  DWORD Process;
  std::string Titles;
};

BOOL CALLBACK CollectWindowOf(HWND window, LPARAM param) {
  TWindowSearch& search = *reinterpret_cast<TWindowSearch*>(param);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == search.Process && ::IsWindowVisible(window)) {
    char title[128] = {};
    ::GetWindowTextA(window, title, sizeof title);
    search.Titles += std::string(" \"") + title + "\"";
  }
  return TRUE;
}

// A process held by a message box waits for a click for ever; this long is
// far more than the helper needs to start and fail.
constexpr DWORD kEndWithin = 30000;

TOutcome RunHelper(const std::wstring& operation) {
  TOutcome outcome;
  std::wstring commandLine = L"\"" + std::wstring(CHECKED_FAILURE_HELPER_PATH) + L"\" " + operation;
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
  const ULONGLONG deadline = ::GetTickCount64() + kEndWithin;
  while (!outcome.Ended) {
    const ULONGLONG now = ::GetTickCount64();
    DEBUG_EVENT event{};
    if (now >= deadline || !::WaitForDebugEvent(&event, static_cast<DWORD>(deadline - now))) {
      TWindowSearch windows{started.dwProcessId, {}};
      ::EnumWindows(&CollectWindowOf, reinterpret_cast<LPARAM>(&windows));
      outcome.OpenWindows = windows.Titles.empty() ? " (none)" : windows.Titles;
      ::TerminateProcess(process.Get(), 1);
      ::DebugActiveProcessStop(started.dwProcessId);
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
        const DWORD code = event.u.Exception.ExceptionRecord.ExceptionCode;
        // The loader's breakpoint for the debugger is ours to pass; every
        // other exception goes back to the helper, to be handled there or not.
        if (code != EXCEPTION_BREAKPOINT) {
          status = DBG_EXCEPTION_NOT_HANDLED;
          if (outcome.FirstException == 0) outcome.FirstException = code;
          if (!event.u.Exception.dwFirstChance) outcome.Unhandled = true;
        }
        break;
      }
      case EXIT_PROCESS_DEBUG_EVENT:
        outcome.Ended = true;
        outcome.ExitCode = event.u.ExitProcess.dwExitCode;
        break;
      default: break;
    }
    ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
  }
  ::WaitForSingleObject(process.Get(), kEndWithin);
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
    ASSERT_TRUE(outcome.Ended) << "still running after " << kEndWithin
                               << " ms, visible windows:" << outcome.OpenWindows;
    if (c.Faults) {
      EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ILLEGAL_INSTRUCTION), outcome.FirstException)
          << std::hex << outcome.FirstException;
      EXPECT_TRUE(outcome.Unhandled);
      EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ILLEGAL_INSTRUCTION), outcome.ExitCode) << std::hex << outcome.ExitCode;
    } else {
      EXPECT_EQ(0u, outcome.FirstException) << std::hex << outcome.FirstException;
      EXPECT_EQ(0u, outcome.ExitCode);
    }
  }
}

}  // namespace
