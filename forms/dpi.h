#pragma once
#include <windows.h>

// The DPI a window is shown at: its monitor's where the system knows
// per-monitor DPI (GetDpiForWindow from Windows 10 1607, GetDpiForMonitor on
// 8.1 up to 10 1511), otherwise the system DPI.
int WindowDpi(HWND window);

// Outer size of a window whose client area is clientWidth x clientHeight.
SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi);
