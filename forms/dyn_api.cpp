#include "dyn_api.h"

#include <commctrl.h>
#include <objbase.h>

#include <string>

namespace {

template <typename T>
T Resolve(HMODULE module, const char* name) {
  if (!module) return nullptr;
  // The function-pointer cast is what GetProcAddress requires.
  return reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

TDynApi Load() {
  // Both modules are already mapped: the exe imports from them.
  const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
  TDynApi api;
  api.GetDpiForWindow = Resolve<TDynApi::TGetDpiForWindow>(user32, "GetDpiForWindow");
  api.AdjustWindowRectExForDpi = Resolve<TDynApi::TAdjustWindowRectExForDpi>(user32, "AdjustWindowRectExForDpi");
  api.SetDefaultDllDirectories = Resolve<TDynApi::TSetDefaultDllDirectories>(kernel32, "SetDefaultDllDirectories");
  api.EnableNonClientDpiScaling = Resolve<TDynApi::TEnableNonClientDpiScaling>(user32, "EnableNonClientDpiScaling");
  return api;
}

}  // namespace

TDynApi& DynApi() {
  static TDynApi api = Load();
  return api;
}

bool LoadCommonControls() {
  // Side-by-side redirection picks the library before any search path does.
  const HMODULE comctl32 = ::LoadLibraryW(L"comctl32.dll");
  using TInitCommonControlsEx = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  const auto init = Resolve<TInitCommonControlsEx>(comctl32, "InitCommonControlsEx");
  if (!init) return false;
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  return init(&controls) != FALSE;
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
  // Where the search can be limited (Windows 8, or 7 with KB2533623), the
  // loader looks in the system folder alone, for the DLL and its imports.
  if (DynApi().SetDefaultDllDirectories) return ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Elsewhere a full path, whose own folder the loader then searches first
  // for that DLL's imports, rather than the folder of the exe.
  wchar_t folder[MAX_PATH + 1];
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, length) + L"\\" + name;
  return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

TShcoreApi& ShcoreApi() {
  // Absent before Windows 8.1: the pointer stays null.
  static TShcoreApi api{Resolve<TShcoreApi::TGetDpiForMonitor>(LoadSystemLibrary(L"shcore.dll"), "GetDpiForMonitor")};
  return api;
}

TComApi& ComApi() {
  static TComApi api{Resolve<TComApi::TCoInitializeEx>(LoadSystemLibrary(L"ole32.dll"), "CoInitializeEx")};
  return api;
}

namespace {

TShellApi LoadShell() {
  // Once per process: the apartment lasts until the thread ends, which is
  // when the process ends, so it is never uninitialised.
  if (ComApi().CoInitializeEx) ComApi().CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  TShellApi api;
  api.ShellExecuteW = Resolve<TShellApi::TShellExecuteW>(LoadSystemLibrary(L"shell32.dll"), "ShellExecuteW");
  return api;
}

}  // namespace

const TShellApi& ShellApi() {
  static const TShellApi api = LoadShell();
  return api;
}
