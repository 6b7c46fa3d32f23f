#include "ui_libraries.h"

#include <commctrl.h>

#include "dyn_api.h"

bool LoadCommonControls() {
  // Side-by-side redirection picks the library before any search path does.
  const HMODULE comctl32 = ::LoadLibraryW(L"comctl32.dll");
  using TInitCommonControlsEx = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  const auto init = Resolve<TInitCommonControlsEx>(comctl32, "InitCommonControlsEx");
  if (!init) return false;
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  return init(&controls) != FALSE;
}

TShcoreApi& ShcoreApi() {
  // Absent before Windows 8.1: the pointer stays null.
  static TShcoreApi api{Resolve<TShcoreApi::TGetDpiForMonitor>(LoadSystemLibrary(L"shcore.dll"), "GetDpiForMonitor")};
  return api;
}
