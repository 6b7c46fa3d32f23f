#include "launch_path.h"

#include <windows.h>

#include "extended_path.h"
#include "path_call.h"

std::optional<std::wstring> TSystemShortPathLookup::ShortPath(const std::wstring& extendedPath) {
  return PathFromCall(::GetShortPathNameW, extendedPath);
}

std::wstring LaunchPath(const std::wstring& fullPath, IShortPathLookup& lookup) {
  // The own path comes in "\\?\" or "\\.\" form when the program was started
  // in it; the shell takes only the plain form, and that one whenever it is
  // short enough and names the same file. A name that the plain form trims (a
  // last name ending in a dot or a blank, a folder's ending in one dot) is
  // reached only by the "\\?\" form; trimmed, it would name its twin, which
  // the shell would start instead. A last name such as "CON.x-Renamed.exe"
  // names a device in plain form. The short form has no such names.
  std::wstring plain = WithoutExtendedPrefix(fullPath);
  // A volume name or another device has no plain form, and no short form
  // that the shell would take either.
  if (IsDevicePath(plain)) return plain;
  // "\\.\" has its path normalised as the plain form has ("Skipping
  // normalization and max path checks is the only difference between the two
  // device path syntaxes"), so "\\.\C:\Tool.\T.exe" and "C:\Tool.\T.exe" both
  // name C:\Tool\T.exe, and only a device name in the plain form's last name
  // (which "\\.\" reads as a file's) can part them. Its "\\?\" form would name
  // the untrimmed twin, so the lookup is asked with the path the program was
  // started by, and that path is what is left when there is no short form:
  // unlike the plain form it cannot open the device, and unlike a "\\?\" form
  // made from its text it cannot name another file; at worst the shell
  // refuses it and Windows' message names it.
  const bool normalisedAsPlain = plain != fullPath && fullPath[2] == L'.';
  const bool plainIsExact = normalisedAsPlain ? !LastNameIsReservedDevice(plain) : PlainFormKeepsItsNames(plain);
  if (plainIsExact && plain.size() <= kLongestPlainPath) return plain;
  const std::wstring exact = normalisedAsPlain ? fullPath : ExtendedPath(plain);
  // When there is no form the shell takes, the full path at least lets
  // Windows' message name the file the user knows; in an exact device form
  // when the plain one would name another file, as the shell then starts
  // nothing. A device name in the last name is the exception: Windows 11
  // reads "C:\A\CON.x-Renamed.exe" as the file ("this no longer applies
  // with Windows 11"), and on Windows 7 to 10 the shell can start neither
  // that form, which opens the device, nor the "\\?\" one; so where that
  // name alone keeps the plain form back, the plain form goes. A "\\.\"
  // path stays as it was: that form cannot open the device on any Windows.
  const bool onlyTheDeviceName = !normalisedAsPlain && !plainIsExact && plain.size() <= kLongestPlainPath &&
                                 NormalisationKeepsItsNames(plain);
  std::wstring untaken = plainIsExact || onlyTheDeviceName ? plain : exact;
  const std::optional<std::wstring> shortPath = lookup.ShortPath(exact);
  if (!shortPath || shortPath->empty()) return untaken;
  std::wstring plainShort = WithoutExtendedPrefix(*shortPath);
  if (plainShort.size() > kLongestPlainPath || IsDevicePath(plainShort) || !PlainFormKeepsItsNames(plainShort))
    return untaken;
  return plainShort;
}

std::wstring LaunchPath(const std::wstring& fullPath) {
  TSystemShortPathLookup lookup;
  return LaunchPath(fullPath, lookup);
}
