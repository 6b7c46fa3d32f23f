// The manifest in the built program is its source file, byte for byte: the
// strict well-formedness check runs on the build host over that file, so it
// holds for the program only if the build copies the file unchanged.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "exe_under_test.h"
#include "resource_image.h"
#include "unique_handle.h"

namespace {

// The whole file, or nothing; `error` says why.
std::optional<std::vector<BYTE>> ReadWholeFile(const std::wstring& path, std::string& error) {
  const TFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    error = "CreateFileW failed with error " + std::to_string(::GetLastError());
    return std::nullopt;
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart > MAXDWORD) {
    error = "the file's size is unknown or too large";
    return std::nullopt;
  }
  std::vector<BYTE> bytes(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty() && !::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
    error = "ReadFile failed with error " + std::to_string(::GetLastError());
    return std::nullopt;
  }
  bytes.resize(read);
  return bytes;
}

TEST(EmbeddedManifest, IsItsSourceFileByteForByte) {
  std::string error;
  const std::optional<std::vector<BYTE>> source = ReadWholeFile(ManifestSource(), error);
  ASSERT_TRUE(source) << error;
  const TResourceImage image(ExeUnderTest());
  ASSERT_TRUE(image.Loaded()) << "LoadLibraryExW failed with error " << image.LoadError();
  // RT_MANIFEST #1, the one the loader reads for an executable.
  const std::optional<std::vector<BYTE>> embedded = image.Data(TResId::FromId(24), TResId::FromId(1), 0x0409);
  ASSERT_TRUE(embedded) << "no RT_MANIFEST #1 in language 0x0409";
  const auto differ = std::mismatch(source->begin(), source->end(), embedded->begin(), embedded->end());
  EXPECT_TRUE(differ.first == source->end() && differ.second == embedded->end())
      << "the source has " << source->size() << " bytes, the program's manifest " << embedded->size()
      << "; they part at byte " << (differ.first - source->begin());
}

}  // namespace
