#include "version_tree.h"

#include <cstring>

namespace {

std::size_t AlignUp(std::size_t offset) { return (offset + 3) & ~static_cast<std::size_t>(3); }

WORD WordAt(const std::vector<BYTE>& data, std::size_t at) { return static_cast<WORD>(data[at] | (data[at + 1] << 8)); }

// One node at `at`: wLength, wValueLength, wType, the key, padding, the value,
// padding, the children. Offsets are aligned relative to the start of the
// resource, which is itself aligned.
bool ParseNode(const std::vector<BYTE>& data, std::size_t at, std::size_t limit, TVersionNode& out,
               std::string& error) {
  if (limit < at || limit - at < 6) {
    error = "node header cut short at offset " + std::to_string(at);
    return false;
  }
  const std::size_t length = WordAt(data, at);
  const std::size_t valueLength = WordAt(data, at + 2);
  out.Type = WordAt(data, at + 4);
  if (length < 6 || length > limit - at) {
    error = "node length " + std::to_string(length) + " at offset " + std::to_string(at) + " leaves its parent";
    return false;
  }
  const std::size_t end = at + length;
  std::size_t pos = at + 6;
  for (;;) {
    if (pos + 2 > end) {
      error = "key without terminator at offset " + std::to_string(at);
      return false;
    }
    const WORD c = WordAt(data, pos);
    pos += 2;
    if (c == 0) break;
    out.Key += static_cast<wchar_t>(c);
  }
  pos = AlignUp(pos);
  // Text values count their length in characters, binary ones in bytes.
  const std::size_t valueBytes = out.Type == 1 ? valueLength * 2 : valueLength;
  if (valueBytes > 0) {
    if (pos > end || end - pos < valueBytes) {
      error = "value of \"" + std::string(out.Key.begin(), out.Key.end()) + "\" leaves its node";
      return false;
    }
    out.Value.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                     data.begin() + static_cast<std::ptrdiff_t>(pos + valueBytes));
    pos += valueBytes;
  }
  for (pos = AlignUp(pos); pos < end; pos = AlignUp(pos)) {
    TVersionNode child;
    if (!ParseNode(data, pos, end, child, error)) return false;
    pos += WordAt(data, pos);
    out.Children.push_back(std::move(child));
  }
  return true;
}

}  // namespace

std::wstring TVersionNode::Text() const {
  std::wstring text;
  for (std::size_t i = 0; i + 1 < Value.size(); i += 2) {
    text += static_cast<wchar_t>(Value[i] | (Value[i + 1] << 8));
  }
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

const TVersionNode* TVersionNode::Child(const std::wstring& key) const {
  for (const TVersionNode& child : Children) {
    if (child.Key == key) return &child;
  }
  return nullptr;
}

std::optional<TVersionNode> ParseVersionTree(const std::vector<BYTE>& data, std::string& error) {
  TVersionNode root;
  if (!ParseNode(data, 0, data.size(), root, error)) return std::nullopt;
  return root;
}
