// The application icon, read back from the built program image by image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "exe_under_test.h"
#include "resource_image.h"
#include "test_handles.h"

namespace {

const TResId kIconType = TResId::FromId(3);        // RT_ICON
const TResId kGroupIconType = TResId::FromId(14);  // RT_GROUP_ICON
const TResId kMainIcon = TResId::FromName(L"MAINICON");
constexpr WORD kEnglishUs = 0x0409;

// One GRPICONDIRENTRY; the resource packs them at 14 bytes each.
struct TGroupEntry {
  unsigned Width = 0, Height = 0;  // 256 is stored as 0
  WORD Planes = 0, BitCount = 0;
  DWORD Bytes = 0;
  WORD Id = 0;
};

WORD Word(const std::vector<BYTE>& d, std::size_t at) { return static_cast<WORD>(d[at] | d[at + 1] << 8); }
DWORD Dword(const std::vector<BYTE>& d, std::size_t at) {
  return static_cast<DWORD>(Word(d, at)) | static_cast<DWORD>(Word(d, at + 2)) << 16;
}
DWORD BigEndian(const std::vector<BYTE>& d, std::size_t at) {
  return static_cast<DWORD>(d[at]) << 24 | static_cast<DWORD>(d[at + 1]) << 16 | static_cast<DWORD>(d[at + 2]) << 8 |
         d[at + 3];
}

std::optional<std::vector<TGroupEntry>> ParseGroup(const std::vector<BYTE>& d) {
  if (d.size() < 6 || Word(d, 0) != 0 || Word(d, 2) != 1) return std::nullopt;
  const std::size_t count = Word(d, 4);
  if (d.size() < 6 + 14 * count) return std::nullopt;
  std::vector<TGroupEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + 14 * i;
    TGroupEntry e;
    e.Width = d[at] == 0 ? 256 : d[at];
    e.Height = d[at + 1] == 0 ? 256 : d[at + 1];
    e.Planes = Word(d, at + 4);
    e.BitCount = Word(d, at + 6);
    e.Bytes = Dword(d, at + 8);
    e.Id = Word(d, at + 12);
    entries.push_back(e);
  }
  return entries;
}

bool IsPng(const std::vector<BYTE>& d) {
  static const BYTE kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return d.size() >= sizeof kSignature && std::equal(std::begin(kSignature), std::end(kSignature), d.begin());
}

struct TExpectedImage {
  const char* name;
  unsigned size;
  WORD bits;
  bool png;
};

// Palettised images for old displays and remote sessions, one large PNG, and
// full-colour images with alpha for everything else.
const TExpectedImage kImages[] = {
    {"64 px, 8 bpp", 64, 8, false},   {"48 px, 8 bpp", 48, 8, false},   {"32 px, 8 bpp", 32, 8, false},
    {"24 px, 8 bpp", 24, 8, false},   {"16 px, 8 bpp", 16, 8, false},   {"256 px, PNG", 256, 32, true},
    {"64 px, 32 bpp", 64, 32, false}, {"48 px, 32 bpp", 48, 32, false}, {"32 px, 32 bpp", 32, 32, false},
    {"24 px, 32 bpp", 24, 32, false}, {"16 px, 32 bpp", 16, 32, false},
};

class IconResource : public ::testing::Test {
protected:
  TResourceImage Image{ExeUnderTest()};
  std::vector<TGroupEntry> Group;

  void SetUp() override {
    ASSERT_TRUE(Image.Loaded()) << "LoadLibraryExW failed with error " << Image.LoadError();
    const std::optional<std::vector<BYTE>> data = Image.Data(kGroupIconType, kMainIcon, kEnglishUs);
    ASSERT_TRUE(data) << "no icon group MAINICON in language 0x0409";
    std::optional<std::vector<TGroupEntry>> parsed = ParseGroup(*data);
    ASSERT_TRUE(parsed) << "icon group header or entries malformed";
    Group = *parsed;
  }

  std::vector<BYTE> ImageData(WORD id) const {
    return Image.Data(kIconType, TResId::FromId(id), kEnglishUs).value_or(std::vector<BYTE>{});
  }
};

TEST_F(IconResource, MainIconIsTheFirstGroupAndOnlyInUsEnglish) {
  const std::vector<TResourceEntry> groups = Image.EntriesOfType(kGroupIconType);
  ASSERT_FALSE(groups.empty());
  // The shell shows the first group of the file as the program's icon.
  EXPECT_TRUE(groups[0].Name == kMainIcon) << DescribeEntries(groups);
  const auto mainIcons = std::count_if(groups.begin(), groups.end(),
                                       [](const TResourceEntry& e) { return e.Name == kMainIcon; });
  EXPECT_EQ(1, mainIcons) << DescribeEntries(groups);
  EXPECT_EQ(kEnglishUs, groups[0].Language);
}

TEST_F(IconResource, ElevenImagesInOrder) {
  ASSERT_EQ(std::size(kImages), Group.size());
  for (std::size_t i = 0; i < Group.size(); ++i) {
    const TExpectedImage& want = kImages[i];
    const TGroupEntry& got = Group[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(want.size, got.Width);
    EXPECT_EQ(want.size, got.Height);
    EXPECT_EQ(1, got.Planes);
    EXPECT_EQ(want.bits, got.BitCount);

    const std::vector<BYTE> data = ImageData(got.Id);
    ASSERT_FALSE(data.empty()) << "no RT_ICON #" << got.Id << " in language 0x0409";
    EXPECT_EQ(got.Bytes, data.size()) << "group entry and image disagree on the size";
    if (want.png) {
      ASSERT_TRUE(IsPng(data));
      ASSERT_GE(data.size(), 33u);  // signature and IHDR
      EXPECT_EQ(0x49484452u, BigEndian(data, 12)) << "IHDR comes first";
      EXPECT_EQ(want.size, BigEndian(data, 16)) << "width";
      EXPECT_EQ(want.size, BigEndian(data, 20)) << "height";
      EXPECT_EQ(8, data[24]) << "bit depth";
      EXPECT_EQ(6, data[25]) << "colour type: RGB with alpha";
      continue;
    }
    EXPECT_FALSE(IsPng(data));
    ASSERT_GE(data.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header{};
    std::memcpy(&header, data.data(), sizeof header);
    EXPECT_EQ(sizeof(BITMAPINFOHEADER), header.biSize);
    EXPECT_EQ(static_cast<LONG>(want.size), header.biWidth);
    EXPECT_EQ(static_cast<LONG>(2 * want.size), header.biHeight) << "colour image and mask stacked";
    EXPECT_EQ(want.bits, header.biBitCount);
    EXPECT_EQ(static_cast<DWORD>(BI_RGB), header.biCompression);
    // Colour table, colour rows and mask rows, each row padded to 32 bits.
    const std::size_t colours = want.bits == 8 ? (header.biClrUsed != 0 ? header.biClrUsed : 256) : 0;
    const std::size_t colourRow = (want.size * want.bits + 31) / 32 * 4;
    const std::size_t maskRow = (want.size + 31) / 32 * 4;
    EXPECT_EQ(sizeof header + 4 * colours + (colourRow + maskRow) * want.size, data.size());
  }
}

TEST_F(IconResource, NoImagesOutsideTheGroup) {
  std::set<WORD> inGroup;
  for (const TGroupEntry& e : Group) inGroup.insert(e.Id);
  EXPECT_EQ(Group.size(), inGroup.size()) << "an image listed twice";
  const std::vector<TResourceEntry> images = Image.EntriesOfType(kIconType);
  std::set<WORD> present;
  for (const TResourceEntry& e : images) {
    EXPECT_TRUE(e.Name.IsId) << e.Name.Describe();
    EXPECT_EQ(kEnglishUs, e.Language) << e.Name.Describe();
    present.insert(e.Name.Id);
  }
  EXPECT_EQ(inGroup, present) << DescribeEntries(images);
}

// The system must be able to turn every image into an icon, the PNG included.
TEST_F(IconResource, EveryImageBecomesAnIcon) {
  ASSERT_EQ(std::size(kImages), Group.size());
  for (std::size_t i = 0; i < Group.size(); ++i) {
    SCOPED_TRACE(kImages[i].name);
    std::vector<BYTE> data = ImageData(Group[i].Id);
    ASSERT_FALSE(data.empty());
    const int size = static_cast<int>(kImages[i].size);
    TIconHandle icon(::CreateIconFromResourceEx(data.data(), static_cast<DWORD>(data.size()), TRUE, 0x00030000, size,
                                                size, LR_DEFAULTCOLOR));
    ASSERT_TRUE(icon.Valid()) << "CreateIconFromResourceEx failed with error " << ::GetLastError();
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(icon.Get(), &info));
    BITMAP colour{};
    ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof colour, &colour);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    EXPECT_EQ(size, colour.bmWidth);
  }
}

// What the application object does at start, and what the window and its taskbar button show.
TEST_F(IconResource, LoadsByNameAtSmallAndLargeSizes) {
  for (int size : {16, 32, 48, 256}) {
    SCOPED_TRACE(size);
    TIconHandle icon(
        static_cast<HICON>(::LoadImageW(Image.Module(), kMainIcon.AsParam(), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
    EXPECT_TRUE(icon.Valid()) << "LoadImageW failed with error " << ::GetLastError();
  }
}

}  // namespace
