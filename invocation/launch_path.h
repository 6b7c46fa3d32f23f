#pragma once
// Which path the shell is handed for the renamed program. The shell takes no
// "\\?\" paths, so a path too long for the plain form is handed on in its
// short (8.3) form when the volume keeps short names, and unchanged
// otherwise, in which case Windows itself reports that it cannot start it.
#include <optional>
#include <string>

class IShortPathLookup {
public:
  // The short form of a path given in "\\?\" form, in that form; none when
  // the lookup fails. A volume without short names answers the path itself.
  virtual std::optional<std::wstring> ShortPath(const std::wstring& extendedPath) = 0;

protected:
  ~IShortPathLookup() = default;
};

// GetShortPathNameW.
class TSystemShortPathLookup final : public IShortPathLookup {
public:
  std::optional<std::wstring> ShortPath(const std::wstring& extendedPath) override;
};

// fullPath itself when it is short enough for the shell; else its short
// form if that is, and fullPath again if not.
std::wstring LaunchPath(const std::wstring& fullPath, IShortPathLookup& lookup);
std::wstring LaunchPath(const std::wstring& fullPath);
