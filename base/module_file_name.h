#pragma once
// The full path of a module, however long.
#include <windows.h>

#include <string>

// The full path of a module, growing the buffer until the path fits.
std::wstring ModuleFileName(HMODULE module);

// ModuleFileName's loop over any getter with GetModuleFileNameW's contract,
// get(buffer, size) -> length: a path that does not fit comes back cut to
// the buffer with the buffer's size as its length. Tests feed it paths longer
// than Wine can start an exe from.
template <typename TGetter>
std::wstring ModuleFileNameFrom(TGetter get) {
  // GetModuleFileNameW cuts a long path to the buffer and says so only
  // through the returned length; a cut path would name the wrong target.
  std::wstring path(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(path.size());
    const DWORD length = get(path.data(), size);
    if (length == 0) return std::wstring();
    if (length < size) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}
