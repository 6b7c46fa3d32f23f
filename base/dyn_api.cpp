#include "dyn_api.h"

#include <string>

namespace {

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
