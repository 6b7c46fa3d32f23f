#include "exe_under_test.h"

#include <windows.h>

#if !defined(VARNEL_EXE_PATH) || !defined(VARNEL_MANIFEST_PATH)
#error "VARNEL_EXE_PATH and VARNEL_MANIFEST_PATH must name the built program and its manifest"
#endif

namespace {

std::wstring WindowsPath(const std::string& utf8) {
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring path(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), path.data(), length);
  // The build hands over paths with forward slashes; the loader documents only backslashes.
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

}  // namespace

std::wstring ExeUnderTest() { return WindowsPath(VARNEL_EXE_PATH); }

std::wstring ManifestSource() { return WindowsPath(VARNEL_MANIFEST_PATH); }
