#include "built_file.h"

#include <windows.h>

#include <algorithm>

namespace {

std::wstring Widened(const char* utf8) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring text(static_cast<size_t>(n > 0 ? n : 1), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text.data(), n);
  text.resize(text.size() - 1);
  return text;
}

// The test program's own folder, ending in a backslash. GetModuleFileNameW
// cuts a path that does not fit without failing, so the buffer grows until
// the answer is shorter than it.
std::wstring OwnFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.rfind(L'\\') + 1);
}

}  // namespace

std::wstring BuiltFile(const char* relative) {
  std::wstring path = OwnFolder() + Widened(relative);
  // The file API documents only backslashes, and takes no ".." once a path
  // has the \\?\ prefix, which the tests give long paths.
  std::replace(path.begin(), path.end(), L'/', L'\\');
  const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD written = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (written == 0 || written >= n) return path;
  full.resize(written);
  return full;
}
