// Real files at paths of 260 units or more. Wine does not enforce the
// MAX_PATH limit, so these cannot show that a prefix is needed (the recorded
// tests do); they show that the prefixed form reaches the file, and what the
// real short-name lookup gives.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "extended_length_path.h"
#include "extended_path.h"
#include "file_probe.h"
#include "launch_path.h"
#include "made_entries_test_base.h"
#include "renamed_target.h"
#include "temp_folder.h"
#include "unique_handle.h"

namespace {

// The short form as GetShortPathNameW writes it into a buffer big enough for
// any path: what it answers is the length written, without the terminator.
std::wstring ShortFormInOneCall(const std::wstring& extendedPath) {
  std::wstring buffer(32768, L'\0');
  const DWORD written = ::GetShortPathNameW(extendedPath.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  if (written == 0 || written >= buffer.size()) return {};
  buffer.resize(written);
  return buffer;
}

class RealLongPaths : public ::testing::Test {
protected:
  void SetUp() override {
    FRoot = MakeTempFolder(L"varnel-long");
    ASSERT_FALSE(FRoot.empty());
    // Two long components, so that a short form must shorten a folder too.
    FDir = FRoot + std::wstring(150, L'f') + L"\\";
    ASSERT_TRUE(::CreateDirectoryW(ExtendedLengthPath(FDir).c_str(), nullptr));
  }
  void TearDown() override {
    ::DeleteFileW(ExtendedLengthPath(FDir + TargetName()).c_str());
    ::RemoveDirectoryW(ExtendedLengthPath(FDir + TargetName()).c_str());
    ::RemoveDirectoryW(ExtendedLengthPath(FDir).c_str());
    ::RemoveDirectoryW(FRoot.c_str());
  }
  // The own name that makes the own path exactly `ownUnits` long.
  std::wstring OwnPath(size_t ownUnits) const {
    const std::wstring extension = L".exe";
    return FDir + std::wstring(ownUnits - FDir.size() - extension.size(), L'n') + extension;
  }
  std::wstring TargetName() const { return GetRenamedTarget(OwnPath(kOwnUnits), FMissing).FileName; }
  std::wstring TargetPath() const { return FDir + TargetName(); }
  static bool SameFile(const std::wstring& a, const std::wstring& b) {
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    const TFileHandle fa(::CreateFileW(ExtendedLengthPath(a).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const TFileHandle fb(::CreateFileW(ExtendedLengthPath(b).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return fa && fb && ::GetFileInformationByHandle(fa.Get(), &x) && ::GetFileInformationByHandle(fb.Get(), &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
  }
  void MakeTarget() {
    const TFileHandle f(::CreateFileW(ExtendedLengthPath(TargetPath()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(f.Valid());
  }

  // The longest own path Windows starts an exe from; its target is 267 units.
  static constexpr size_t kOwnUnits = kLongestPlainPath;
  std::wstring FRoot, FDir;

private:
  // Answers "not found" without touching the disk, for names only.
  class TNoFiles final : public IFileProbe {
  public:
    TAttributeAnswer QueryAttributes(const std::wstring&) override { return {false, 0, ERROR_FILE_NOT_FOUND}; }
    TFindAnswer FindEntry(const std::wstring&) override { return {}; }
    TOpenAnswer OpenForReading(const std::wstring&) override { return {}; }
  };
  mutable TNoFiles FMissing;
};

TEST_F(RealLongPaths, ExtendedFormTellsFileFromFolderAndNothingAt267Units) {
  ASSERT_EQ(kOwnUnits + 8, TargetPath().size());
  EXPECT_FALSE(GetRenamedTarget(OwnPath(kOwnUnits)).Exists) << "nothing there yet";
  ASSERT_TRUE(::CreateDirectoryW(ExtendedLengthPath(TargetPath()).c_str(), nullptr));
  EXPECT_FALSE(GetRenamedTarget(OwnPath(kOwnUnits)).Exists) << "a folder of that name";
  ASSERT_TRUE(::RemoveDirectoryW(ExtendedLengthPath(TargetPath()).c_str()));
  MakeTarget();
  const TRenamedTarget target = GetRenamedTarget(OwnPath(kOwnUnits));
  EXPECT_EQ(TargetPath(), target.FullPath);
  EXPECT_TRUE(target.Exists);
}

TEST_F(RealLongPaths, LaunchPathOfA267UnitFileIsAShortFormOfTheSameFile) {
  MakeTarget();
  TSystemShortPathLookup lookup;
  const std::optional<std::wstring> shortForm = lookup.ShortPath(ExtendedLengthPath(TargetPath()));
  ASSERT_TRUE(shortForm.has_value()) << "the lookup failed on a file that is there";
  if (WithoutExtendedPrefix(*shortForm) == TargetPath()) GTEST_SKIP() << "this volume keeps no short names";
  // The string itself, not only the file it names: a buffer left uncut keeps
  // the terminator as one unit more, which still opens the same file.
  const std::wstring oneCall = ShortFormInOneCall(ExtendedLengthPath(TargetPath()));
  ASSERT_FALSE(oneCall.empty());
  EXPECT_EQ(oneCall, *shortForm);
  const std::wstring launch = LaunchPath(TargetPath());
  EXPECT_EQ(WithoutExtendedPrefix(oneCall), launch);
  EXPECT_LE(launch.size(), kLongestPlainPath);
  EXPECT_NE(0u, launch.compare(0, 4, L"\\\\?\\")) << testing::PrintToString(launch);
  EXPECT_TRUE(SameFile(TargetPath(), launch)) << testing::PrintToString(launch);
}

// A file whose short form is exactly the longest plain path: folders whose
// names are valid short names (so the short form keeps them as they are)
// bring the short form of a long-named file to 259 units, while its full path
// is far beyond that. That short form is the one the shell must get.
class RealShortFormAtTheLimit : public TMadeEntriesTest {
protected:
  RealShortFormAtTheLimit() : TMadeEntriesTest(L"varnel-limit") {}
  void MakeFile(const std::wstring& path) { MakeFileAt(ExtendedLengthPath(path)); }
  void MakeFolder(const std::wstring& path) { MakeFolderAt(ExtendedLengthPath(path)); }
};

TEST_F(RealShortFormAtTheLimit, ShortFormOf259UnitsIsHandedOn) {
  const std::wstring name = std::wstring(200, L'n') + L"-Renamed.exe";
  // How long the short form is with the file straight in the root.
  MakeFile(FRoot + name);
  const std::wstring direct = WithoutExtendedPrefix(ShortFormInOneCall(ExtendedLengthPath(FRoot + name)));
  ASSERT_FALSE(direct.empty());
  if (direct == FRoot + name) GTEST_SKIP() << "this volume keeps no short names";
  ASSERT_LT(direct.size() + 2, kLongestPlainPath);
  // Folders of up to 8 lower-case letters make up the rest, each adding its
  // name and a backslash to both forms.
  size_t missing = kLongestPlainPath - direct.size();
  std::wstring dir = FRoot;
  while (missing > 0) {
    const size_t step = missing > 10 ? 9 : missing == 10 ? 5 : missing;
    dir += std::wstring(step - 1, L'd') + L"\\";
    MakeFolder(dir);
    missing -= step;
  }
  const std::wstring target = dir + name;
  MakeFile(target);
  const std::wstring shortForm = WithoutExtendedPrefix(ShortFormInOneCall(ExtendedLengthPath(target)));
  ASSERT_EQ(kLongestPlainPath, shortForm.size()) << testing::PrintToString(shortForm);
  ASSERT_GT(target.size(), kLongestPlainPath);
  EXPECT_EQ(shortForm, LaunchPath(target));
}

TEST_F(RealLongPaths, ShortNameLookupOfAMissingFileFails) {
  TSystemShortPathLookup lookup;
  EXPECT_FALSE(lookup.ShortPath(ExtendedLengthPath(TargetPath())).has_value());
  EXPECT_EQ(TargetPath(), LaunchPath(TargetPath()));
}

}  // namespace
