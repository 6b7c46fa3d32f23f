#include "shell_api.h"

#include <objbase.h>

#include "dyn_api.h"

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
