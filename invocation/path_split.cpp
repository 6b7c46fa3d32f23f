#include "path_split.h"

TPathParts SplitPath(const std::wstring& path) {
  const std::wstring::size_type at = path.find_last_of(L"\\:");
  if (at == std::wstring::npos) return {std::wstring(), path};
  return {path.substr(0, at + 1), path.substr(at + 1)};
}
