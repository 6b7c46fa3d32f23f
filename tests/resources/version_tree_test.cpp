// The version block walker on hand-made blocks, so that a fault in it cannot
// hide a fault in the program's block.
#include "version_tree.h"

#include <gtest/gtest.h>

namespace {

// Builds one node the way resource compilers lay it out.
std::vector<BYTE> Node(const std::wstring& key, WORD type, const std::vector<BYTE>& value, WORD valueLength,
                       const std::vector<std::vector<BYTE>>& children) {
  std::vector<BYTE> out(6);
  for (wchar_t c : key + L'\0') {
    out.push_back(static_cast<BYTE>(c & 0xFF));
    out.push_back(static_cast<BYTE>(c >> 8));
  }
  while (out.size() % 4) out.push_back(0);
  out.insert(out.end(), value.begin(), value.end());
  for (const std::vector<BYTE>& child : children) {
    while (out.size() % 4) out.push_back(0);
    out.insert(out.end(), child.begin(), child.end());
  }
  const auto length = static_cast<WORD>(out.size());
  out[0] = static_cast<BYTE>(length & 0xFF);
  out[1] = static_cast<BYTE>(length >> 8);
  out[2] = static_cast<BYTE>(valueLength & 0xFF);
  out[3] = static_cast<BYTE>(valueLength >> 8);
  out[4] = static_cast<BYTE>(type);
  return out;
}

std::vector<BYTE> Text(const std::wstring& s) {
  std::vector<BYTE> out;
  for (wchar_t c : s + L'\0') {
    out.push_back(static_cast<BYTE>(c & 0xFF));
    out.push_back(static_cast<BYTE>(c >> 8));
  }
  return out;
}

TEST(VersionTree, WalksNodesInStoredOrder) {
  const std::vector<BYTE> block = Node(
      L"Root", 0, {1, 2, 3, 4}, 4,
      {Node(L"B", 1, Text(L"odd"), 4, {}), Node(L"A", 1, Text(L"x"), 2, {}), Node(L"Empty", 1, {}, 0, {})});
  std::string error;
  const std::optional<TVersionNode> root = ParseVersionTree(block, error);
  ASSERT_TRUE(root) << error;
  EXPECT_EQ(L"Root", root->Key);
  EXPECT_EQ((std::vector<BYTE>{1, 2, 3, 4}), root->Value);
  ASSERT_EQ(3u, root->Children.size());
  EXPECT_EQ(L"B", root->Children[0].Key);
  EXPECT_EQ(L"odd", root->Children[0].Text());
  EXPECT_EQ(L"A", root->Children[1].Key);
  EXPECT_EQ(L"x", root->Children[1].Text());
  EXPECT_EQ(L"", root->Children[2].Text());
  EXPECT_EQ(root->Children.data() + 1, root->Child(L"A"));
}

TEST(VersionTree, RejectsLengthsThatDoNotAddUp) {
  std::vector<BYTE> good = Node(L"Root", 0, {}, 0, {Node(L"Child", 1, Text(L"v"), 2, {})});
  struct Case {
    const char* name;
    std::vector<BYTE> block;
  };
  std::vector<BYTE> longer = good;
  longer[0] = static_cast<BYTE>(longer[0] + 4);
  std::vector<BYTE> valueTooLong = good;
  valueTooLong[2] = 200;
  std::vector<BYTE> childTooLong = good;
  childTooLong[16] = 200;  // the child's wLength: it follows the 16-byte root header
  const Case cases[] = {
      {"empty", {}},
      {"header cut short", {10, 0, 0}},
      {"root longer than the data", longer},
      {"value longer than the node", valueTooLong},
      {"child longer than its parent", childTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(ParseVersionTree(c.block, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
