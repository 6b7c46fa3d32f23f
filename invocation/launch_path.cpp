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
  // The own path comes in "\\?\" form when the program was started in it;
  // the shell takes only the plain form, and that one whenever it is short
  // enough.
  const std::wstring plain = WithoutExtendedPrefix(fullPath);
  if (plain.size() <= kLongestPlainPath) return plain;
  const std::optional<std::wstring> shortPath = lookup.ShortPath(ExtendedLengthPath(plain));
  if (!shortPath || shortPath->empty()) return plain;
  std::wstring plainShort = WithoutExtendedPrefix(*shortPath);
  // Still too long, or a form the shell cannot take: the full path at least
  // lets Windows' message name the file the user knows, in the form it knows.
  if (plainShort.size() > kLongestPlainPath || plainShort.compare(0, 4, L"\\\\?\\") == 0) return plain;
  return plainShort;
}

std::wstring LaunchPath(const std::wstring& fullPath) {
  TSystemShortPathLookup lookup;
  return LaunchPath(fullPath, lookup);
}
