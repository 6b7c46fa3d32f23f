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
  using TEnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);

  TGetDpiForWindow GetDpiForWindow = nullptr;                      // Windows 10 1607
  TAdjustWindowRectExForDpi AdjustWindowRectExForDpi = nullptr;    // Windows 10 1607
  TEnableNonClientDpiScaling EnableNonClientDpiScaling = nullptr;  // Windows 10 1607
  TSetDefaultDllDirectories SetDefaultDllDirectories = nullptr;    // Windows 8, or 7 with KB2533623
};

// Resolved on first use. Tests may overwrite the members to force fallbacks.
TDynApi& DynApi();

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

// Loads a DLL from the system folder only, whatever the search order of the
// process, and finds that DLL's own dependencies there too. Null on failure.
HMODULE LoadSystemLibrary(const wchar_t* name);

// COM's apartment set-up, from ole32, which only the shell needs: resolved on
// the first call, from the system folder. Tests may overwrite the member to
// see how the apartment is asked for.
struct TComApi {
  using TCoInitializeEx = HRESULT(WINAPI*)(LPVOID, DWORD);
  TCoInitializeEx CoInitializeEx = nullptr;  // null if ole32 could not be loaded
};

TComApi& ComApi();

// The shell, needed only when a program is launched: loading shell32 (and
// what it pulls in) before the window is shown would be paid on every start,
// so it is loaded on the first call, from the system folder, and kept for the
// life of the process.
struct TShellApi {
  using TShellExecuteW = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
  TShellExecuteW ShellExecuteW = nullptr;  // null if shell32 could not be loaded
};

// The first call, which must come from the thread that launches, makes that
// thread a single-threaded COM apartment with OLE1 DDE off, as ShellExecuteW
// requires: zone checks for files from shares or downloads, and verbs that
// shell extensions implement, run through COM. Later calls reuse all of it.
const TShellApi& ShellApi();
