#include "dyn_api.h"

#include <commctrl.h>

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
