#pragma once
// The libraries that the form layer loads at run time rather than imports:
// the common controls, and shcore for the monitor DPI of older Windows.
#include <windows.h>

// The monitor DPI of Windows 8.1 up to 10 1511, which have per-monitor DPI
// but no GetDpiForWindow. shcore.dll is loaded on the first call, from the
// system folder, and kept for the life of the process; where GetDpiForWindow
// answers it is never needed, and each library loaded lengthens start-up.
struct TShcoreApi {
  // The second parameter is MONITOR_DPI_TYPE, which mingw-w64 declares only
  // for WINVER >= 0x0603.
  using TGetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

  TGetDpiForMonitor GetDpiForMonitor = nullptr;  // Windows 8.1
};

// Loaded on first use. Tests may overwrite the members to force fallbacks.
TShcoreApi& ShcoreApi();

// Loads the common controls (the version the activation context names, so 6
// under the exe's manifest) and registers the standard control classes. The
// library stays loaded for the life of the process. False if either failed.
bool LoadCommonControls();
