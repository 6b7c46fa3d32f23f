// The main window's layout resource, as the built program carries it.
#include <gtest/gtest.h>

#include "exe_under_test.h"
#include "resource_image.h"

namespace {

const TResId kRawData = TResId::FromId(10);  // RT_RCDATA
const TResId kLayout = TResId::FromName(L"TF_VARNEL");
constexpr WORD kNeutral = 0x0000;  // LANG_NEUTRAL, SUBLANG_NEUTRAL

TEST(LayoutResource, RawDataNamedAfterTheClassInNeutralLanguage) {
  TResourceImage image(ExeUnderTest());
  ASSERT_TRUE(image.Loaded()) << "LoadLibraryExW failed with error " << image.LoadError();
  std::vector<WORD> languages;
  for (const TResourceEntry& e : image.EntriesOfType(kRawData)) {
    if (e.Name == kLayout) languages.push_back(e.Language);
  }
  EXPECT_EQ(std::vector<WORD>{kNeutral}, languages) << DescribeEntries(image.Entries());
  const std::optional<std::vector<BYTE>> data = image.Data(kRawData, kLayout, kNeutral);
  ASSERT_TRUE(data);
  EXPECT_FALSE(data->empty());
}

}  // namespace
