#pragma once
// The VS_VERSIONINFO resource as the tree it is: every node a key, an optional
// value and children, in the order the file stores them. VerQueryValueW only
// looks entries up, so order and strays cannot be seen through it.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

struct TVersionNode {
  std::wstring Key;
  WORD Type = 0;            // 1: the value is text, 0: binary
  std::vector<BYTE> Value;  // raw bytes as stored
  std::vector<TVersionNode> Children;

  // A text value without its terminating zeros.
  std::wstring Text() const;
  const TVersionNode* Child(const std::wstring& key) const;
};

// Nothing when the lengths do not add up; `error` says where.
std::optional<TVersionNode> ParseVersionTree(const std::vector<BYTE>& data, std::string& error);
