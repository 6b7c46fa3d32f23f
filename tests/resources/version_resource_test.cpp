// The version block, read back from the built program and walked node by node.
#include <gtest/gtest.h>

#include <cstring>

#include "exe_under_test.h"
#include "resource_image.h"
#include "version_tree.h"

namespace {

const TResId kVersionType = TResId::FromId(16);  // RT_VERSION
const TResId kVersionId = TResId::FromId(1);
constexpr WORD kEnglishUs = 0x0409;

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

std::vector<std::wstring> KeysOf(const TVersionNode& node) {
  std::vector<std::wstring> keys;
  for (const TVersionNode& child : node.Children) keys.push_back(child.Key);
  return keys;
}

class VersionResource : public ::testing::Test {
protected:
  TResourceImage Image{ExeUnderTest()};
  std::optional<TVersionNode> Root;

  void SetUp() override {
    ASSERT_TRUE(Image.Loaded()) << "LoadLibraryExW failed with error " << Image.LoadError();
    const std::optional<std::vector<BYTE>> data = Image.Data(kVersionType, kVersionId, kEnglishUs);
    ASSERT_TRUE(data) << "no RT_VERSION #1 in language 0x0409";
    std::string error;
    Root = ParseVersionTree(*data, error);
    ASSERT_TRUE(Root) << error;
  }
};

TEST_F(VersionResource, ExactlyOneWithIdOneInUsEnglish) {
  const std::vector<TResourceEntry> blocks = Image.EntriesOfType(kVersionType);
  ASSERT_EQ(1u, blocks.size()) << DescribeEntries(blocks);
  EXPECT_TRUE(blocks[0].Name == kVersionId) << blocks[0].Name.Describe();
  EXPECT_EQ(kEnglishUs, blocks[0].Language);
}

TEST_F(VersionResource, FixedPart) {
  EXPECT_EQ(L"VS_VERSION_INFO", Root->Key);
  ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), Root->Value.size());
  VS_FIXEDFILEINFO fixed{};
  std::memcpy(&fixed, Root->Value.data(), sizeof fixed);
  struct Case {
    const char* field;
    DWORD got, want;
  };
  const Case cases[] = {
      {"dwSignature", fixed.dwSignature, 0xFEEF04BD},
      {"dwStrucVersion", fixed.dwStrucVersion, 0x00010000},
      {"dwFileVersionMS (1.0)", fixed.dwFileVersionMS, 0x00010000},
      {"dwFileVersionLS (0.0)", fixed.dwFileVersionLS, 0},
      {"dwProductVersionMS (1.0)", fixed.dwProductVersionMS, 0x00010000},
      {"dwProductVersionLS (0.0)", fixed.dwProductVersionLS, 0},
      {"dwFileFlagsMask", fixed.dwFileFlagsMask, 0x3F},
      {"dwFileFlags", fixed.dwFileFlags, 0},
      {"dwFileOS (VOS__WINDOWS32)", fixed.dwFileOS, 4},
      {"dwFileType (VFT_APP)", fixed.dwFileType, 1},
      {"dwFileSubtype", fixed.dwFileSubtype, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(c.want, c.got);
  }
}

TEST_F(VersionResource, FiveStringsInOrderInOneTable) {
  EXPECT_EQ((std::vector<std::wstring>{L"StringFileInfo", L"VarFileInfo"}), KeysOf(*Root));
  const TVersionNode* info = Root->Child(L"StringFileInfo");
  ASSERT_TRUE(info);
  ASSERT_EQ(std::vector<std::wstring>{L"040904E4"}, KeysOf(*info)) << "one table: US English, code page 1252";
  const TVersionNode& table = info->Children[0];
  struct Case {
    const wchar_t* key;
    const wchar_t* value;
  };
  const Case cases[] = {
      {L"FileDescription", L"Varnel"}, {L"FileVersion", L"1.0.0.0"},    {L"ProgramID", L"org.varnel.Varnel"},
      {L"ProductName", L"Varnel"},     {L"ProductVersion", L"1.0.0.0"},
  };
  ASSERT_EQ(std::size(cases), table.Children.size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(Narrow(cases[i].key));
    const TVersionNode& entry = table.Children[i];
    EXPECT_EQ(cases[i].key, entry.Key) << "entry " << i;
    EXPECT_EQ(1, entry.Type) << "text value";
    EXPECT_EQ(cases[i].value, entry.Text());
  }
}

TEST_F(VersionResource, ProgramIdIsReverseDomainEndingInProductName) {
  const TVersionNode* info = Root->Child(L"StringFileInfo");
  ASSERT_TRUE(info);
  const TVersionNode* table = info->Child(L"040904E4");
  ASSERT_TRUE(table);
  const TVersionNode* id = table->Child(L"ProgramID");
  ASSERT_TRUE(id);
  const std::wstring text = id->Text();
  const std::wstring suffix = L".Varnel";
  ASSERT_GT(text.size(), suffix.size());
  EXPECT_EQ(suffix, text.substr(text.size() - suffix.size()));
  // At least a top-level domain and one label before the product name.
  EXPECT_GE(std::count(text.begin(), text.end(), L'.'), 2);
  EXPECT_EQ(std::wstring::npos, text.find(L".."));
}

TEST_F(VersionResource, TranslationIsUsEnglishCodePage1252) {
  const TVersionNode* var = Root->Child(L"VarFileInfo");
  ASSERT_TRUE(var);
  ASSERT_EQ(std::vector<std::wstring>{L"Translation"}, KeysOf(*var));
  const TVersionNode& translation = var->Children[0];
  EXPECT_EQ(0, translation.Type) << "binary value";
  EXPECT_EQ((std::vector<BYTE>{0x09, 0x04, 0xE4, 0x04}), translation.Value);
}

// The system's own reader must find the same strings through the Translation entry.
TEST_F(VersionResource, VerQueryValueAgrees) {
  const std::wstring exe = ExeUnderTest();
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  ASSERT_NE(0u, size) << "GetFileVersionInfoSizeW failed with error " << ::GetLastError();
  std::vector<BYTE> block(size);
  ASSERT_TRUE(::GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));
  struct Case {
    const wchar_t* query;
    const wchar_t* want;
  };
  const Case cases[] = {
      {L"\\StringFileInfo\\040904E4\\FileDescription", L"Varnel"},
      {L"\\StringFileInfo\\040904E4\\FileVersion", L"1.0.0.0"},
      {L"\\StringFileInfo\\040904E4\\ProductName", L"Varnel"},
      {L"\\StringFileInfo\\040904E4\\ProductVersion", L"1.0.0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.query));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), c.query, &value, &length));
    EXPECT_EQ(std::wstring(c.want), static_cast<const wchar_t*>(value));
  }
}

}  // namespace
