#include "module_file_name.h"

std::wstring ModuleFileName(HMODULE module) {
  return ModuleFileNameFrom(
      [module](wchar_t* buffer, DWORD size) { return ::GetModuleFileNameW(module, buffer, size); });
}
