#include "file_probe.h"

#include "extended_path.h"
#include "unique_handle.h"

TAttributeAnswer TSystemFileProbe::QueryAttributes(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {false, 0, ::GetLastError()};
  return {true, attributes, ERROR_SUCCESS};
}

TFindAnswer TSystemFileProbe::FindEntry(const std::wstring& path) {
  WIN32_FIND_DATAW data{};
  const TFindHandle find(::FindFirstFileW(path.c_str(), &data));
  if (!find) return {false, 0};
  return {true, data.dwFileAttributes};
}

TOpenAnswer TSystemFileProbe::OpenForReading(const std::wstring& path) {
  // Without FILE_FLAG_OPEN_REPARSE_POINT the open follows the link to its target.
  const TFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {false, ::GetLastError()};
  return {true, ERROR_SUCCESS};
}

bool FileExists(const std::wstring& fullPath, IFileProbe& probe) {
  // The prefixed form at every length, so that one tree is judged one way:
  // a path of MAX_PATH units or more is refused by all three calls without
  // it (Wine does not enforce the limit, Windows does), and a shorter one
  // would have names trimmed by normalisation (see PlainFormKeepsItsNames).
  const std::wstring path = ExtendedPath(fullPath);
  const TAttributeAnswer query = probe.QueryAttributes(path);
  if (!query.Succeeded) {
    switch (query.Error) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_NAME: return false;
      default: {
        // Attributes can be refused (a locked or access-denied entry) while a
        // directory listing still shows the entry.
        const TFindAnswer entry = probe.FindEntry(path);
        return entry.Found && (entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
      }
    }
  }
  if ((query.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return (query.Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  if ((query.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  // A link to a file: it counts only if its target is there, which opening it tells.
  const TOpenAnswer open = probe.OpenForReading(path);
  return open.Succeeded || open.Error == ERROR_SHARING_VIOLATION;
}
