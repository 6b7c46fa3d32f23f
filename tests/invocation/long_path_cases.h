#pragma once
// Paths of an exact length for the tests around the MAX_PATH limit.
#include <cstddef>
#include <string>

// head, then as many 'p' as needed, then tail: exactly `units` code units.
inline std::wstring PathOfLength(const std::wstring& head, std::size_t units, const std::wstring& tail) {
  return head + std::wstring(units - head.size() - tail.size(), L'p') + tail;
}

inline std::wstring DrivePathOfLength(std::size_t units) {
  return PathOfLength(L"C:\\Apps\\", units, L"\\Tool-Renamed.exe");
}

inline std::wstring UncPathOfLength(std::size_t units) {
  return PathOfLength(L"\\\\server\\share\\", units, L"\\Tool-Renamed.exe");
}
