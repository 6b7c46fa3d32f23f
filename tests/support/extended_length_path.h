#pragma once
// How the tests reach the long paths they make: the file functions refuse a
// path of MAX_PATH units or more unless it is in "\\?\" form.
#include <string>

#include "extended_path.h"

// ExtendedPath for a path of more than kLongestPlainPath units; a shorter
// one comes back unchanged.
inline std::wstring ExtendedLengthPath(const std::wstring& path) {
  return path.size() <= kLongestPlainPath ? path : ExtendedPath(path);
}
