#include "renamed_target.h"

#include "checked.h"
#include "path_split.h"

std::wstring RenamedFileName(const std::wstring& ownFileName) {
  // The file name holds no colon or backslash, so this finds its last dot.
  const std::wstring::size_type dot = ownFileName.find_last_of(L".:\\");
  const std::wstring::size_type baseLength = (dot != std::wstring::npos && ownFileName[dot] == L'.')
                                                 ? dot
                                                 : ownFileName.size();
  static const std::wstring kSuffix = L"-Renamed";
  std::wstring name;
  name.reserve(CheckedAdd(ownFileName.size(), kSuffix.size()));
  name.append(ownFileName, 0, baseLength);
  name += kSuffix;
  name.append(ownFileName, baseLength, std::wstring::npos);
  return name;
}

TRenamedTarget GetRenamedTarget(const std::wstring& OwnPath, IFileProbe& probe) {
  const TPathParts parts = SplitPath(OwnPath);
  TRenamedTarget target;
  target.FileName = RenamedFileName(parts.FileName);
  std::wstring directory = parts.Directory;
  if (directory.empty() || directory.back() != L'\\') directory += L'\\';
  target.FullPath.reserve(CheckedAdd(directory.size(), target.FileName.size()));
  target.FullPath = directory;
  target.FullPath += target.FileName;
  target.Exists = FileExists(target.FullPath, probe);
  return target;
}

TRenamedTarget GetRenamedTarget(const std::wstring& OwnPath, IFileProbe& probe, ILongPathLookup& lookup) {
  return GetRenamedTarget(LongOwnPath(OwnPath, lookup), probe);
}

TRenamedTarget GetRenamedTarget(const std::wstring& OwnPath) {
  TSystemFileProbe probe;
  TSystemLongPathLookup lookup;
  return GetRenamedTarget(OwnPath, probe, lookup);
}
