#pragma once
#include <string>

#include "file_probe.h"

// The program this one stands in for: the own file name with "-Renamed" put
// before its extension, in the own folder.
struct TRenamedTarget {
  std::wstring FileName;
  std::wstring FullPath;
  bool Exists = false;
};

// The name only; no file system access.
std::wstring RenamedFileName(const std::wstring& ownFileName);

TRenamedTarget GetRenamedTarget(const std::wstring& OwnPath);
// The same, with the existence test's three calls answered by probe.
TRenamedTarget GetRenamedTarget(const std::wstring& OwnPath, IFileProbe& probe);
