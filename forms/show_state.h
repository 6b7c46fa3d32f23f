#pragma once
// How a form first comes up: as the program that started the process asked,
// minimised, maximised or without activation, but never hidden. A window
// that nobody can see is of no use to anyone, and a caller that waits for
// the process would wait for ever.
//
// The caller asks through its STARTUPINFO: wShowWindow, when dwFlags has
// STARTF_USESHOWWINDOW. (WinMain's nCmdShow is that same value, or
// SW_SHOWDEFAULT without the flag: the C run-time reads it from there.)
// Windows applies that state to the process's first ShowWindow whatever the
// call passes, so a window asked to be hidden is hidden by that call even
// when it passes another state; it is shown again after it. The state is
// passed on explicitly rather than through SW_SHOWDEFAULT, which Wine
// answers without reading the STARTUPINFO.
#include <windows.h>

#include <optional>

// The show state the caller asked for; none when it asked for none.
inline std::optional<int> CallerShowState(DWORD startupFlags, WORD showWindow) {
  if ((startupFlags & STARTF_USESHOWWINDOW) == 0) return std::nullopt;
  return showWindow;
}

// What the first ShowWindow passes: the caller's state as asked; for a
// hidden one, and for what no caller may ask (SW_SHOWDEFAULT, which would
// refer back to the caller; SW_FORCEMINIMIZE, meant for another thread's
// window; values ShowWindow does not know), a plain show. With no caller's
// state, SW_SHOWDEFAULT.
inline int FirstShowCommand(std::optional<int> callerState) {
  if (!callerState) return SW_SHOWDEFAULT;
  switch (*callerState) {
    case SW_SHOWNORMAL:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMAXIMIZED:
    case SW_SHOWNOACTIVATE:
    case SW_SHOW:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWNA:
    case SW_RESTORE: return *callerState;
    default: return SW_SHOWNORMAL;
  }
}

// Shows a window as its caller asked. show(command) stands for ShowWindow
// and visible() for IsWindowVisible, so that a test can put Windows'
// first-call rule in their place.
template <typename TShow, typename TVisible>
void ShowAsAsked(std::optional<int> callerState, TShow show, TVisible visible) {
  show(FirstShowCommand(callerState));
  if (!visible()) show(SW_SHOWNORMAL);
}
