#pragma once
#include <string>

// The directory part runs up to and including the last backslash or colon;
// the file-name part is the rest. Forward slashes are ordinary characters.
struct TPathParts {
  std::wstring Directory;
  std::wstring FileName;
};

TPathParts SplitPath(const std::wstring& path);
