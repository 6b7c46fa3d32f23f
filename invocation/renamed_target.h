#pragma once
#include <string>

#include "file_probe.h"
#include "long_own_path.h"

// The program this one stands in for: the own file name with "-Renamed" put
// before its extension, in the own folder.
struct TRenamedTarget {
  std::wstring FileName;
  std::wstring FullPath;
  bool Exists = false;
};

// The name only; no file system access.
std::wstring RenamedFileName(const std::wstring& ownFileName);

// From the long form of OwnPath (see LongOwnPath).
TRenamedTarget GetRenamedTarget(const std::wstring& OwnPath);
// The same, with the existence test's three calls answered by probe and the
// long form by lookup.
TRenamedTarget GetRenamedTarget(const std::wstring& OwnPath, IFileProbe& probe, ILongPathLookup& lookup);
// From OwnPath as it is given, with the existence test answered by probe.
TRenamedTarget GetRenamedTarget(const std::wstring& OwnPath, IFileProbe& probe);
