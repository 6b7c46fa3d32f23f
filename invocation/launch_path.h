#pragma once
// Which path the shell is handed for the renamed program. The shell takes no
// "\\?\" paths, so a path comes without the prefix, and one too long for the
// plain form is handed on in its short (8.3) form when the volume keeps short
// names, and in plain form otherwise, in which case Windows itself reports
// that it cannot start it.
#include <optional>
#include <string>

// What LaunchPath asks of the system: the short form, and how this Windows
// reads a plain path.
class IShortPathLookup {
public:
  // The short form of a path given in "\\?\" form, or in the "\\.\" form the
  // program was started by, which Windows normalises as it did then; in
  // either form. None when the lookup fails. A volume without short names
  // answers the path itself.
  virtual std::optional<std::wstring> ShortPath(const std::wstring& extendedPath) = 0;
  // Whether this Windows reads a full plain path (of kLongestPlainPath units
  // at most) as the file it names, not as a legacy device: Windows 10 and
  // earlier read "C:\A\CON.x-Renamed.exe" as the device, Windows 11 as the file.
  virtual bool ReadsAsTheFile(const std::wstring& plainPath) = 0;

protected:
  ~IShortPathLookup() = default;
};

// GetShortPathNameW, and GetFullPathNameW.
class TSystemShortPathLookup final : public IShortPathLookup {
public:
  std::optional<std::wstring> ShortPath(const std::wstring& extendedPath) override;
  bool ReadsAsTheFile(const std::wstring& plainPath) override;
};

// fullPath in plain form ("\\?\" or "\\.\" taken off, see WithoutExtendedPrefix) when
// that is short enough for the shell and names the same file; else its short
// form if that is, and the plain form again if not. A path whose plain form
// would name another file (see PlainFormKeepsItsNames; for a "\\.\" path,
// normalised alike, only LastNameIsReservedDevice) and has no short form comes
// back in "\\?\" form, or as the "\\.\" path it was; but any other one
// whose plain form is short enough and differs only by a device name in its
// last name comes back in plain form where this Windows reads that as the
// file (see ReadsAsTheFile), as Windows 11 does.
// A path with no plain form, such as a volume name, comes back unchanged.
std::wstring LaunchPath(const std::wstring& fullPath, IShortPathLookup& lookup);
std::wstring LaunchPath(const std::wstring& fullPath);
