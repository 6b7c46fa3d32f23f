#pragma once
// Which path the shell is handed for the renamed program. The shell takes no
// "\\?\" paths, so a path comes without the prefix, and one too long for the
// plain form is handed on in its short (8.3) form when the volume keeps short
// names, and in plain form otherwise, in which case Windows itself reports
// that it cannot start it.
#include <optional>
#include <string>

class IShortPathLookup {
public:
  // The short form of a path given in "\\?\" form, or in the "\\.\" form the
  // program was started by, which Windows normalises as it did then; in
  // either form. None when the lookup fails. A volume without short names
  // answers the path itself.
  virtual std::optional<std::wstring> ShortPath(const std::wstring& extendedPath) = 0;

protected:
  ~IShortPathLookup() = default;
};

// GetShortPathNameW.
class TSystemShortPathLookup final : public IShortPathLookup {
public:
  std::optional<std::wstring> ShortPath(const std::wstring& extendedPath) override;
};

// fullPath in plain form ("\\?\" or "\\.\" taken off, see WithoutExtendedPrefix) when
// that is short enough for the shell and names the same file; else its short
// form if that is, and the plain form again if not. A path whose plain form
// would name another file (see PlainFormKeepsItsNames; for a "\\.\" path,
// normalised alike, only LastNameIsReservedDevice) and has no short form comes
// back in "\\?\" form, or as the "\\.\" path it was; but any other one
// whose plain form is short enough and differs only by a device name in its
// last name, which Windows 11 reads as the file's, comes back in plain form.
// A path with no plain form, such as a volume name, comes back unchanged.
std::wstring LaunchPath(const std::wstring& fullPath, IShortPathLookup& lookup);
std::wstring LaunchPath(const std::wstring& fullPath);
