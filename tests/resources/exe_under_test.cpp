#include "exe_under_test.h"

#include <windows.h>

#ifndef VARNEL_EXE_PATH
#error "VARNEL_EXE_PATH must name the built program"
#endif

std::wstring ExeUnderTest() {
  const std::string utf8 = VARNEL_EXE_PATH;
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring path(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), path.data(), length);
  // The build hands over a path with forward slashes; the loader documents only backslashes.
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}
