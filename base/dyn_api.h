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

// A function of a loaded module as a pointer of type T; null if the module
// is null or lacks it.
template <typename T>
T Resolve(HMODULE module, const char* name) {
  if (!module) return nullptr;
  // The function-pointer cast is what GetProcAddress requires.
  return reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// Loads a DLL from the system folder only, whatever the search order of the
// process, and finds that DLL's own dependencies there too. Null on failure.
HMODULE LoadSystemLibrary(const wchar_t* name);
