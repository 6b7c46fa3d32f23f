#pragma once
// The own path with its short (8.3) names in their long form. Windows
// reports the own path "in the same format that was specified when the
// module was loaded", so a caller that started the program by its short
// form (an old file association, an App Paths entry, a script's "%~s0")
// gets it back as "C:\PROGRA~2\MYTOOL~1\MYTOOL~1.EXE", and the renamed
// program is named from the long one. No test of the path's text tells a
// short form from a long one ("not all file systems follow this
// convention" of a tilde), so the lookup is asked for every own path.
#include <optional>
#include <string>

class ILongPathLookup {
public:
  // The long form of a path, in the form it was asked in; none when the
  // lookup fails. A path that has no short names comes back as it is.
  virtual std::optional<std::wstring> LongPath(const std::wstring& path) = 0;

protected:
  ~ILongPathLookup() = default;
};

// GetLongPathNameW.
class TSystemLongPathLookup final : public ILongPathLookup {
public:
  std::optional<std::wstring> LongPath(const std::wstring& path) override;
};

// ownPath's long form, or ownPath itself where that cannot be had or differs
// only in letter case, which keeps the case the caller wrote. A plain path is
// asked as it is while it is short enough, and again in "\\?\" form if that
// fails, since its long form may be too long for the plain call (the answer
// comes back without the prefix then); a "\\?\" path is asked as it is. A
// "\\.\" path is asked as it is, and its long form taken only where
// normalisation keeps its names (see NormalisationKeepsItsNames): that form
// would trim a folder's long name "abc." to its twin "abc".
std::wstring LongOwnPath(const std::wstring& ownPath, ILongPathLookup& lookup);
