#pragma once
// A program run under the debugging API until it ends: the test sees each
// exception's chances itself and answers them, and no crash dialog or system
// debugger is shown for the program.
#include <windows.h>

#include <functional>
#include <string>

struct TDebuggedRun {
  bool Ended = false;  // the process exited while watched
  DWORD ExitCode = STILL_ACTIVE;
  std::string OpenWindows;  // when it did not end: its visible windows' titles
};

// Called for every debug event; for an exception it answers with the status
// for ContinueDebugEvent (DBG_CONTINUE, DBG_EXCEPTION_NOT_HANDLED), for any
// other event its answer is not used. The loader's breakpoint comes here too.
using TDebugEventHandler = std::function<DWORD(const DEBUG_EVENT&)>;

// Starts commandLine under the debugger and follows it for at most endWithin
// ms; a process still running then is ended, and its windows are named.
TDebuggedRun RunUnderDebugger(std::wstring commandLine, DWORD endWithin, const TDebugEventHandler& onEvent);

// An answer for the common case: the loader's breakpoint is the debugger's to
// pass, every other exception goes back to the program, to be handled there
// or not.
DWORD PassExceptionsOn(const DEBUG_EVENT& event);
