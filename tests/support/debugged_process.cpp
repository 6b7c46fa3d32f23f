#include "debugged_process.h"

#include <gtest/gtest.h>

#include "unique_handle.h"

namespace {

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

}  // namespace

DWORD PassExceptionsOn(const DEBUG_EVENT& event) {
  if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT &&
      event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
    return DBG_EXCEPTION_NOT_HANDLED;
  return DBG_CONTINUE;
}

TDebuggedRun RunUnderDebugger(std::wstring commandLine, DWORD endWithin, const TDebugEventHandler& onEvent) {
  TDebuggedRun run;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr,
                        &startup, &started)) {
    ADD_FAILURE() << "cannot start the program, error " << ::GetLastError();
    return run;
  }
  const THandle process(started.hProcess);
  const THandle thread(started.hThread);
  const ULONGLONG deadline = ::GetTickCount64() + endWithin;
  while (!run.Ended) {
    const ULONGLONG now = ::GetTickCount64();
    DEBUG_EVENT event{};
    if (now >= deadline || !::WaitForDebugEvent(&event, static_cast<DWORD>(deadline - now))) {
      TWindowSearch windows{started.dwProcessId, {}};
      ::EnumWindows(&CollectWindowOf, reinterpret_cast<LPARAM>(&windows));
      run.OpenWindows = windows.Titles.empty() ? " (none)" : windows.Titles;
      ::TerminateProcess(process.Get(), 1);
      ::DebugActiveProcessStop(started.dwProcessId);
      return run;
    }
    // The debugger owns the file handles these events hand it.
    if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && event.u.CreateProcessInfo.hFile)
      ::CloseHandle(event.u.CreateProcessInfo.hFile);
    if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile) ::CloseHandle(event.u.LoadDll.hFile);
    if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
      run.Ended = true;
      run.ExitCode = event.u.ExitProcess.dwExitCode;
    }
    const DWORD answer = onEvent(event);
    ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId,
                         event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT ? answer : DBG_CONTINUE);
  }
  ::WaitForSingleObject(process.Get(), endWithin);
  return run;
}
