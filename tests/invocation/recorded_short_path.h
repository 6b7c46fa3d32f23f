#pragma once
// A stand-in for the short-name lookup and the reading of a plain path:
// answers what the test sets and remembers every path it was asked about.
#include <optional>
#include <string>
#include <vector>

#include "launch_path.h"

class TRecordedShortPath final : public IShortPathLookup {
public:
  std::optional<std::wstring> Answer;
  std::vector<std::wstring> Asked;
  std::optional<std::wstring> ShortPath(const std::wstring& extendedPath) override {
    Asked.push_back(extendedPath);
    return Answer;
  }
  // As Windows 11 reads a plain path whose last name begins with a device's
  // name (CON.x-Renamed.exe): as the file; false for Windows 10 and earlier.
  bool DeviceNamesAreFiles = true;
  std::vector<std::wstring> ReadAsked;
  bool ReadsAsTheFile(const std::wstring& plainPath) override {
    ReadAsked.push_back(plainPath);
    return DeviceNamesAreFiles;
  }
};
