#include "long_own_path.h"

#include <windows.h>

#include "checked.h"
#include "extended_path.h"
#include "path_call.h"

std::optional<std::wstring> TSystemLongPathLookup::LongPath(const std::wstring& path) {
  return PathFromCall(::GetLongPathNameW, path);
}

namespace {

// The comparison the file system makes of names: ordinal, letter case aside.
bool SameButForCase(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), CheckedToInt(a.size()), b.c_str(), CheckedToInt(b.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace

std::wstring LongOwnPath(const std::wstring& ownPath, ILongPathLookup& lookup) {
  // Wine hands a "\\?\" path back as it is, so the plain form goes first.
  const std::wstring extended = ExtendedPath(ownPath);
  const bool plain = extended != ownPath;
  std::optional<std::wstring> longPath;
  if (!plain || ownPath.size() <= kLongestPlainPath) longPath = lookup.LongPath(ownPath);
  if ((!longPath || longPath->empty()) && plain) {
    longPath = lookup.LongPath(extended);
    if (longPath) longPath = WithoutExtendedPrefix(*longPath);
  }
  if (!longPath || longPath->empty() || SameButForCase(*longPath, ownPath)) return ownPath;
  const bool normalisedAsPlain = IsDevicePath(ownPath) && ownPath[2] == L'.';
  if (normalisedAsPlain && !NormalisationKeepsItsNames(WithoutExtendedPrefix(*longPath))) return ownPath;
  return *longPath;
}
