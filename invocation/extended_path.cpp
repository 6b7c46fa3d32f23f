#include "extended_path.h"

#include "checked.h"

namespace {

const std::wstring kExtendedPrefix = L"\\\\?\\";
const std::wstring kExtendedUncPrefix = L"\\\\?\\UNC\\";
const std::wstring kUncPrefix = L"\\\\";
const std::size_t kDevicePrefixLength = 4;     // "\\?\" or "\\.\"
const std::size_t kDeviceUncPrefixLength = 8;  // "\\?\UNC\" or "\\.\UNC\"

bool StartsWith(const std::wstring& s, const std::wstring& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

wchar_t AsciiUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// "\\?\" or "\\.\" as written with backslashes. Both reach the same links
// of the object namespace; "\\.\" still has the path normalised and its
// length checked, which "is the only difference between the two device path
// syntaxes". Only "\\?\" has to be written exactly so ("Unless the path
// starts exactly with \\?\ ... it is normalized"): "//./C:/x" is a device
// path too once its slashes are made backslashes, and is handed on as it is.
bool IsDevicePathPrefix(const std::wstring& path) {
  return path.size() >= kDevicePrefixLength && path[0] == L'\\' && path[1] == L'\\' &&
         (path[2] == L'?' || path[2] == L'.') && path[3] == L'\\';
}

// "UNC" after the device prefix is the name of a link in the object
// namespace, where a caller's "unc" or "Unc" finds the same link and
// GetModuleFileNameW hands back what the caller wrote.
bool StartsWithDeviceUncPrefix(const std::wstring& path) {
  if (path.size() < kDeviceUncPrefixLength || !IsDevicePathPrefix(path)) return false;
  for (std::size_t at = kDevicePrefixLength; at < kDeviceUncPrefixLength; ++at) {
    if (AsciiUpper(path[at]) != kExtendedUncPrefix[at]) return false;
  }
  return true;
}

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "C:\" and the like; "C:" alone is relative to that drive's current folder.
bool IsDrivePath(const std::wstring& path) {
  return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && path[2] == L'\\';
}

// "\\server\..."; "\\?\" and "\\.\" are namespaces, not servers.
bool IsUncPath(const std::wstring& path) {
  return path.size() > 2 && StartsWith(path, kUncPrefix) && path[2] != L'?' && path[2] != L'.' && path[2] != L'\\';
}

std::wstring Joined(const std::wstring& prefix, const std::wstring& path, std::size_t from) {
  std::wstring joined;
  joined.reserve(CheckedAdd(prefix.size(), path.size() - from));
  joined = prefix;
  joined.append(path, from, std::wstring::npos);
  return joined;
}

// The reserved device names of "Naming Files, Paths, and Namespaces": CON,
// PRN, AUX, NUL, and COM or LPT with a digit, the superscripts one, two and
// three (U+00B9, U+00B2, U+00B3) counting as digits. Earlier revisions of the
// page listed COM0 and LPT0 as well; they count here, since the short form
// names the same file either way. The name is a device "followed
// immediately by an extension" too. CONIN$ and CONOUT$ are added from
// RtlIsDosDeviceName_U's list of "Valid Dos device names"; that page says
// nothing of an extension, so the extension rule is a precaution for them.
// Blanks before the dot ("NUL .txt") are dropped as a precaution as well: no
// page says that normalisation drops them. Refusing a name costs only the
// detour by the short form, whereas a name let through names the device and
// Start fails.
// Windows 11 no longer takes a name with an extension for the device ("Prior
// to Windows 11, a path that begins with a legacy device name is always
// interpreted as a legacy device ... this no longer applies with Windows
// 11"); the older rule is kept, since the program runs on Windows 7 to 10 too,
// and LaunchPath hands on the plain form where nothing better is left.
bool IsReservedDeviceName(const std::wstring& path, std::size_t start) {
  std::wstring stem = path.substr(start, path.find(L'.', start) - start);
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  for (wchar_t& c : stem) c = AsciiUpper(c);
  if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL" || stem == L"CONIN$" || stem == L"CONOUT$")
    return true;
  if (stem.size() != 4 || (stem.compare(0, 3, L"COM") != 0 && stem.compare(0, 3, L"LPT") != 0)) return false;
  const wchar_t digit = stem[3];
  return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

// Win32 normalisation trims the last name of all its trailing dots and
// blanks, but a folder's name only of a single trailing dot: "abc." loses
// it, "abc.." and "..." keep theirs (Windows Vista and later; Wine still
// drops one), "Tool " keeps its blank. "." and ".." are steps, not names.
bool KeepsItsNames(const std::wstring& path, bool deviceNameCounts) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) {
      const std::size_t last = path.size();
      if (last == start) return true;
      return path[last - 1] != L'.' && path[last - 1] != L' ' &&
             !(deviceNameCounts && IsReservedDeviceName(path, start));
    }
    const std::size_t length = end - start;
    const bool endsInOneDot = length >= 1 && path[end - 1] == L'.' && (length == 1 || path[end - 2] != L'.');
    const bool parentStep = length == 2 && path[start] == L'.' && path[start + 1] == L'.';
    if (endsInOneDot || parentStep) return false;
    start = end + 1;
  }
}

}  // namespace

bool IsDevicePath(const std::wstring& path) { return IsDevicePathPrefix(path); }

std::wstring ExtendedPath(const std::wstring& path) {
  if (IsDrivePath(path)) return Joined(kExtendedPrefix, path, 0);
  if (IsUncPath(path)) return Joined(kExtendedUncPrefix, path, kUncPrefix.size());
  return path;
}

std::wstring WithoutExtendedPrefix(const std::wstring& path) {
  // Only a drive letter or the UNC link has a plain form; a volume name, a
  // disk, a pipe or any other device after the prefix has none. What follows
  // "UNC\" must name a server, or the plain form would be a namespace again
  // ("\\?\UNC\.\C:\x") or no path at all.
  if (StartsWithDeviceUncPrefix(path)) {
    std::wstring unc = Joined(kUncPrefix, path, kDeviceUncPrefixLength);
    return IsUncPath(unc) ? unc : path;
  }
  if (IsDevicePathPrefix(path) && IsDrivePath(path.substr(kDevicePrefixLength)))
    return path.substr(kDevicePrefixLength);
  return path;
}

bool LastNameIsReservedDevice(const std::wstring& path) {
  // Normalisation makes slashes backslashes before it reads the last name.
  const std::size_t slash = path.find_last_of(L"\\/");
  return IsReservedDeviceName(path, slash == std::wstring::npos ? 0 : slash + 1);
}

bool PlainFormKeepsItsNames(const std::wstring& path) { return KeepsItsNames(path, true); }

bool NormalisationKeepsItsNames(const std::wstring& path) { return KeepsItsNames(path, false); }
