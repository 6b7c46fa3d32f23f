#include "extended_path.h"

#include "checked.h"

namespace {

const std::wstring kExtendedPrefix = L"\\\\?\\";
const std::wstring kExtendedUncPrefix = L"\\\\?\\UNC\\";
const std::wstring kUncPrefix = L"\\\\";

bool StartsWith(const std::wstring& s, const std::wstring& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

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
  if (StartsWith(path, kExtendedUncPrefix)) return Joined(kUncPrefix, path, kExtendedUncPrefix.size());
  if (StartsWith(path, kExtendedPrefix) && IsDrivePath(path.substr(kExtendedPrefix.size())))
    return path.substr(kExtendedPrefix.size());
  return path;
}

bool PlainFormKeepsItsNames(const std::wstring& path) {
  for (std::size_t at = 0; at < path.size(); ++at) {
    const bool endOfName = at + 1 == path.size() || path[at + 1] == L'\\';
    if (endOfName && (path[at] == L'.' || path[at] == L' ')) return false;
  }
  return true;
}
