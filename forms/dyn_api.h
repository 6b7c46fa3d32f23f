#pragma once
// Functions newer than Windows 7, resolved once at run time. A direct import
// would stop the exe loading on Windows 7, and the mingw-w64 headers declare
// some of them only for WINVER >= 0x0605, hence our own typedefs. Every
// caller has a fallback for a null pointer.
#include <windows.h>

struct TDynApi {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  using TAdjustWindowRectExForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);

  TGetDpiForWindow GetDpiForWindow = nullptr;                    // Windows 10 1607
  TAdjustWindowRectExForDpi AdjustWindowRectExForDpi = nullptr;  // Windows 10 1607
  TSetDefaultDllDirectories SetDefaultDllDirectories = nullptr;  // Windows 8, or 7 with KB2533623
};

// Resolved on first use. Tests may overwrite the members to force fallbacks.
TDynApi& DynApi();

// Loads the common controls (the version the activation context names, so 6
// under the exe's manifest) and registers the standard control classes. The
// library stays loaded for the life of the process. False if either failed.
bool LoadCommonControls();
