#pragma once
// The messages that come from the keyboard or the mouse. Only they move the
// focus between the messages a loop takes, so only after them can the
// default button's frame have to move with it.
#include <windows.h>

constexpr bool IsInputMessage(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_UNICHAR) || (message >= WM_MOUSEFIRST && message <= WM_MOUSEHWHEEL) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}
