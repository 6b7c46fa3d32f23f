#pragma once
// A stand-in for the short-name lookup: answers what the test sets and
// remembers every path it was asked for.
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
};
