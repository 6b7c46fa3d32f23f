#include "extended_path.h"

#include "checked.h"

namespace {

const std::wstring kExtendedPrefix = L"\\\\?\\";
const std::wstring kExtendedUncPrefix = L"\\\\?\\UNC\\";
const std::wstring kUncPrefix = L"\\\\";

bool StartsWith(const std::wstring& s, const std::wstring& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

wchar_t AsciiUpper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// "\\?\" skips normalisation only when written exactly so, backslashes and
// all; "UNC" after it is the name of a link in the object namespace, where a
// caller's "unc" or "Unc" finds the same link and GetModuleFileNameW hands
// back what the caller wrote.
bool StartsWithExtendedUncPrefix(const std::wstring& path) {
  if (path.size() < kExtendedUncPrefix.size() || !StartsWith(path, kExtendedPrefix)) return false;
  for (std::size_t at = kExtendedPrefix.size(); at < kExtendedUncPrefix.size(); ++at) {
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

}  // namespace

std::wstring ExtendedPath(const std::wstring& path) {
  if (IsDrivePath(path)) return Joined(kExtendedPrefix, path, 0);
  if (IsUncPath(path)) return Joined(kExtendedUncPrefix, path, kUncPrefix.size());
  return path;
}

std::wstring ExtendedLengthPath(const std::wstring& path) {
  if (path.size() <= kLongestPlainPath) return path;
  return ExtendedPath(path);
}

std::wstring WithoutExtendedPrefix(const std::wstring& path) {
  if (StartsWithExtendedUncPrefix(path)) return Joined(kUncPrefix, path, kExtendedUncPrefix.size());
  if (StartsWith(path, kExtendedPrefix) && IsDrivePath(path.substr(kExtendedPrefix.size())))
    return path.substr(kExtendedPrefix.size());
  return path;
}

bool PlainFormKeepsItsNames(const std::wstring& path) {
  // Win32 normalisation trims the last name of all its trailing dots and
  // blanks, but a folder's name only of a single trailing dot: "abc." loses
  // it, "abc.." and "..." keep theirs (Windows Vista and later; Wine still
  // drops one), "Tool " keeps its blank. "." and ".." are steps, not names.
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) {
      const std::size_t last = path.size();
      return last == start || (path[last - 1] != L'.' && path[last - 1] != L' ');
    }
    const std::size_t length = end - start;
    const bool endsInOneDot = length >= 1 && path[end - 1] == L'.' && (length == 1 || path[end - 2] != L'.');
    const bool parentStep = length == 2 && path[start] == L'.' && path[start + 1] == L'.';
    if (endsInOneDot || parentStep) return false;
    start = end + 1;
  }
}
