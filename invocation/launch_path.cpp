#include "launch_path.h"

#include <windows.h>

#include "extended_path.h"

std::optional<std::wstring> TSystemShortPathLookup::ShortPath(const std::wstring& extendedPath) {
  // Asked with too small a buffer it answers the size it needs, terminator
  // included; the answer can grow if a folder is renamed in between.
  DWORD size = ::GetShortPathNameW(extendedPath.c_str(), nullptr, 0);
  for (int attempt = 0; attempt < 3 && size != 0; ++attempt) {
    std::wstring buffer(size, L'\0');
    const DWORD written = ::GetShortPathNameW(extendedPath.c_str(), buffer.data(), size);
    if (written == 0) return std::nullopt;
    if (written < size) {
      buffer.resize(written);
      return buffer;
    }
    size = written;
  }
  return std::nullopt;
}

std::wstring LaunchPath(const std::wstring& fullPath, IShortPathLookup& lookup) {
  if (fullPath.size() <= kLongestPlainPath) return fullPath;
  const std::optional<std::wstring> shortPath = lookup.ShortPath(ExtendedLengthPath(fullPath));
  if (!shortPath || shortPath->empty()) return fullPath;
  std::wstring plain = WithoutExtendedPrefix(*shortPath);
  // Still too long, or a form the shell cannot take: the full path at least
  // lets Windows' message name the file the user knows.
  if (plain.size() > kLongestPlainPath || plain.compare(0, 4, L"\\\\?\\") == 0) return fullPath;
  return plain;
}

std::wstring LaunchPath(const std::wstring& fullPath) {
  TSystemShortPathLookup lookup;
  return LaunchPath(fullPath, lookup);
}
