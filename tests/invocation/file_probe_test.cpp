#include "file_probe.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "launch_path.h"
#include "long_path_cases.h"
#include "renamed_target.h"
#include "temp_folder.h"
#include "unique_handle.h"

namespace {

// Replays recorded answers for the cases Wine cannot produce (reparse points,
// sharing violations on a link's target, attributes refused while a listing
// shows the entry, the MAX_PATH limit) and records which calls the decision
// made, on which path.
class TRecordedProbe final : public IFileProbe {
public:
  TAttributeAnswer Attributes;
  TFindAnswer Find;
  TOpenAnswer Open;
  int AttributeCalls = 0, FindCalls = 0, OpenCalls = 0;
  std::vector<std::wstring> Paths;  // every path asked about, in order

  TAttributeAnswer QueryAttributes(const std::wstring& path) override {
    ++AttributeCalls;
    Paths.push_back(path);
    return Attributes;
  }
  TFindAnswer FindEntry(const std::wstring& path) override {
    ++FindCalls;
    Paths.push_back(path);
    return Find;
  }
  TOpenAnswer OpenForReading(const std::wstring& path) override {
    ++OpenCalls;
    Paths.push_back(path);
    return Open;
  }
};

// The real calls, counted, to show which of them a real file reached.
class TCountingSystemProbe final : public IFileProbe {
public:
  int AttributeCalls = 0, FindCalls = 0, OpenCalls = 0;
  TAttributeAnswer QueryAttributes(const std::wstring& path) override {
    ++AttributeCalls;
    return FSystem.QueryAttributes(path);
  }
  TFindAnswer FindEntry(const std::wstring& path) override {
    ++FindCalls;
    return FSystem.FindEntry(path);
  }
  TOpenAnswer OpenForReading(const std::wstring& path) override {
    ++OpenCalls;
    return FSystem.OpenForReading(path);
  }

private:
  TSystemFileProbe FSystem;
};

constexpr DWORD kDir = FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD kLink = FILE_ATTRIBUTE_REPARSE_POINT;
constexpr DWORD kFile = FILE_ATTRIBUTE_ARCHIVE;

TEST(FileExistsDecision_RecordedSeam, Table) {
  struct Case {
    const char* name;
    TAttributeAnswer attributes;
    TFindAnswer find;
    TOpenAnswer open;
    bool want;
    int findCalls, openCalls;
  };
  const Case cases[] = {
      {"plain file", {true, kFile, 0}, {}, {}, true, 0, 0},
      {"normal attribute", {true, FILE_ATTRIBUTE_NORMAL, 0}, {}, {}, true, 0, 0},
      {"read-only hidden system file",
       {true, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, 0},
       {},
       {},
       true,
       0,
       0},
      {"directory", {true, kDir, 0}, {}, {}, false, 0, 0},
      {"file not found", {false, 0, ERROR_FILE_NOT_FOUND}, {true, kFile}, {}, false, 0, 0},
      {"path not found", {false, 0, ERROR_PATH_NOT_FOUND}, {true, kFile}, {}, false, 0, 0},
      {"invalid name", {false, 0, ERROR_INVALID_NAME}, {true, kFile}, {}, false, 0, 0},
      {"access denied, listing shows a file", {false, 0, ERROR_ACCESS_DENIED}, {true, kFile}, {}, true, 1, 0},
      {"sharing violation, listing shows a file", {false, 0, ERROR_SHARING_VIOLATION}, {true, kFile}, {}, true, 1, 0},
      {"access denied, listing shows a directory", {false, 0, ERROR_ACCESS_DENIED}, {true, kDir}, {}, false, 1, 0},
      {"access denied, listing finds nothing", {false, 0, ERROR_ACCESS_DENIED}, {false, 0}, {}, false, 1, 0},
      {"sharing violation, listing shows a directory",
       {false, 0, ERROR_SHARING_VIOLATION},
       {true, kDir},
       {},
       false,
       1,
       0},
      {"sharing violation, listing finds nothing", {false, 0, ERROR_SHARING_VIOLATION}, {false, 0}, {}, false, 1, 0},
      {"access denied, listing shows a read-only hidden system file",
       {false, 0, ERROR_ACCESS_DENIED},
       {true, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
       {},
       true,
       1,
       0},
      {"bad net path, listing finds nothing", {false, 0, ERROR_BAD_NETPATH}, {false, 0}, {}, false, 1, 0},
      {"directory link or junction", {true, kLink | kDir, 0}, {}, {true, 0}, false, 0, 0},
      {"file link, target readable", {true, kLink, 0}, {}, {true, 0}, true, 0, 1},
      {"file link, target locked by another process",
       {true, kLink, 0},
       {},
       {false, ERROR_SHARING_VIOLATION},
       true,
       0,
       1},
      {"file link, target missing", {true, kLink, 0}, {}, {false, ERROR_FILE_NOT_FOUND}, false, 0, 1},
      {"file link, target is a directory", {true, kLink, 0}, {}, {false, ERROR_ACCESS_DENIED}, false, 0, 1},
      {"file link, target unreadable", {true, kLink, 0}, {}, {false, ERROR_ACCESS_DENIED}, false, 0, 1},
      {"file link, target on a lost path", {true, kLink, 0}, {}, {false, ERROR_PATH_NOT_FOUND}, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordedProbe probe;
    probe.Attributes = c.attributes;
    probe.Find = c.find;
    probe.Open = c.open;
    EXPECT_EQ(c.want, FileExists(L"C:\\Apps\\Tool-Renamed.exe", probe));
    EXPECT_EQ(1, probe.AttributeCalls);
    EXPECT_EQ(c.findCalls, probe.FindCalls);
    EXPECT_EQ(c.openCalls, probe.OpenCalls);
    for (const std::wstring& asked : probe.Paths) EXPECT_EQ(L"\\\\?\\C:\\Apps\\Tool-Renamed.exe", asked);
  }
}

// Windows refuses a path of MAX_PATH units or more in all three calls unless
// it comes in "\\?\" form, and normalises a shorter plain one (trailing dots
// and blanks of names dropped); Wine does not enforce the limit, so only
// recorded answers show that each call gets the one form at every length.
TEST(FileExistsPathForm_RecordedSeam, EveryCallGetsTheExtendedFormAtEveryLength) {
  struct TPathCase {
    const char* name;
    std::wstring path, asked;
  };
  const std::wstring drive259 = DrivePathOfLength(259), drive260 = DrivePathOfLength(260);
  const std::wstring unc259 = UncPathOfLength(259), unc260 = UncPathOfLength(260);
  const std::wstring prefixed = L"\\\\?\\" + DrivePathOfLength(300);
  const std::wstring prefixedShort = L"\\\\?\\C:\\abc.\\Tool-Renamed.exe";
  const TPathCase paths[] = {
      {"short drive path", L"C:\\Apps\\Tool-Renamed.exe", L"\\\\?\\C:\\Apps\\Tool-Renamed.exe"},
      {"short path through a folder with a trailing dot", L"C:\\abc.\\Tool-Renamed.exe",
       L"\\\\?\\C:\\abc.\\Tool-Renamed.exe"},
      {"drive path of 259 units", drive259, L"\\\\?\\" + drive259},
      {"drive path of 260 units", drive260, L"\\\\?\\" + drive260},
      {"short UNC path", L"\\\\server\\share\\Tool-Renamed.exe", L"\\\\?\\UNC\\server\\share\\Tool-Renamed.exe"},
      {"UNC path of 259 units", unc259, L"\\\\?\\UNC\\" + unc259.substr(2)},
      {"UNC path of 260 units", unc260, L"\\\\?\\UNC\\" + unc260.substr(2)},
      {"path already in extended form", prefixed, prefixed},
      {"short path already in extended form", prefixedShort, prefixedShort},
      {"no drive or server to carry the prefix", L"\\Tool-Renamed.exe", L"\\Tool-Renamed.exe"},
  };
  struct TBranch {
    const char* name;
    TAttributeAnswer attributes;
    TFindAnswer find;
    size_t calls;
  };
  const TBranch branches[] = {
      {"attributes answer", {true, kFile, 0}, {}, 1},
      {"attributes refused, listing asked", {false, 0, ERROR_SHARING_VIOLATION}, {true, kFile}, 2},
      {"file link, opened", {true, kLink, 0}, {}, 2},
  };
  for (const TPathCase& p : paths) {
    for (const TBranch& b : branches) {
      SCOPED_TRACE(std::string(p.name) + ", " + b.name);
      TRecordedProbe probe;
      probe.Attributes = b.attributes;
      probe.Find = b.find;
      probe.Open = {true, 0};
      EXPECT_TRUE(FileExists(p.path, probe));
      ASSERT_EQ(b.calls, probe.Paths.size());
      for (const std::wstring& asked : probe.Paths) EXPECT_EQ(p.asked, asked);
    }
  }
}

TEST(FileExistsPathForm_RecordedSeam, TargetOf260UnitsIsProbedExtendedAndKeptPlain) {
  // An own path of 252 units is startable; its target's is 8 units longer.
  const std::wstring own = PathOfLength(L"C:\\Apps\\", 252, L"\\Tool.exe");
  TRecordedProbe probe;
  probe.Attributes = {true, kFile, 0};
  const TRenamedTarget target = GetRenamedTarget(own, probe);
  ASSERT_EQ(260u, target.FullPath.size());
  EXPECT_EQ(0u, target.FullPath.find(L"C:\\Apps\\")) << "the path the window keeps stays plain";
  EXPECT_TRUE(target.Exists);
  ASSERT_EQ(1u, probe.Paths.size());
  EXPECT_EQ(L"\\\\?\\" + target.FullPath, probe.Paths[0]);
}

// Real calls on real files in a fresh temporary folder.
class RealFiles : public ::testing::Test {
protected:
  void SetUp() override {
    FDir = MakeTempFolder(L"varnel-probe");
    ASSERT_FALSE(FDir.empty());
  }
  void TearDown() override {
    for (const wchar_t* n : {L"Tool-Renamed.exe", L"locked.exe", L"ToolLongName.exe", L"ToolLongName-Renamed.exe"})
      ::DeleteFileW((FDir + n).c_str());
    ::RemoveDirectoryW((FDir + L"Tool-Renamed.exe").c_str());
    ::RemoveDirectoryW(FDir.c_str());
  }
  void MakeFile(const std::wstring& name) {
    TFileHandle f(
        ::CreateFileW((FDir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(f.Valid());
  }
  bool Exists(const std::wstring& path) {
    TSystemFileProbe probe;
    return FileExists(path, probe);
  }
  std::wstring FDir;
};

TEST_F(RealFiles, FileIsThere) {
  MakeFile(L"Tool-Renamed.exe");
  EXPECT_TRUE(Exists(FDir + L"Tool-Renamed.exe"));
  const TRenamedTarget target = GetRenamedTarget(FDir + L"Tool.exe");
  EXPECT_EQ(FDir + L"Tool-Renamed.exe", target.FullPath);
  EXPECT_TRUE(target.Exists);
}

TEST_F(RealFiles, DirectoryOfThatNameIsNot) {
  ASSERT_TRUE(::CreateDirectoryW((FDir + L"Tool-Renamed.exe").c_str(), nullptr));
  EXPECT_FALSE(Exists(FDir + L"Tool-Renamed.exe"));
  EXPECT_FALSE(GetRenamedTarget(FDir + L"Tool.exe").Exists);
}

TEST_F(RealFiles, MissingFileFolderOrInvalidName) {
  EXPECT_FALSE(Exists(FDir + L"Tool-Renamed.exe"));
  EXPECT_FALSE(Exists(FDir + L"no-such-folder\\Tool-Renamed.exe"));
  EXPECT_FALSE(Exists(FDir + L"bad<name>|?.exe"));
  EXPECT_FALSE(GetRenamedTarget(FDir + L"Tool.exe").Exists);
}

// Opened without sharing, a file still answers GetFileAttributesW, on Windows
// as under Wine, so the listing fallback is never reached this way; the
// recorded table above reaches it.
TEST_F(RealFiles, FileHeldOpenWithoutSharingAnswersAttributes) {
  MakeFile(L"locked.exe");
  TFileHandle lock(::CreateFileW((FDir + L"locked.exe").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(lock.Valid());
  TFileHandle second(::CreateFileW((FDir + L"locked.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_FALSE(second.Valid());
  ASSERT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), ::GetLastError()) << "the lock does not deny sharing";
  TCountingSystemProbe probe;
  EXPECT_TRUE(FileExists(FDir + L"locked.exe", probe));
  EXPECT_EQ(1, probe.AttributeCalls);
  EXPECT_EQ(0, probe.FindCalls);
  EXPECT_EQ(0, probe.OpenCalls);
}

// Started by its short form, which Windows then reports as the own path, the
// program still finds the target by its long name.
TEST_F(RealFiles, ShortOwnPathFindsTheLongTarget) {
  MakeFile(L"ToolLongName.exe");
  MakeFile(L"ToolLongName-Renamed.exe");
  TSystemShortPathLookup lookup;
  const std::optional<std::wstring> own = lookup.ShortPath(FDir + L"ToolLongName.exe");
  ASSERT_TRUE(own.has_value());
  if (*own == FDir + L"ToolLongName.exe") GTEST_SKIP() << "no short names on this volume";
  const TRenamedTarget target = GetRenamedTarget(*own);
  EXPECT_EQ(L"ToolLongName-Renamed.exe", target.FileName) << testing::PrintToString(*own);
  EXPECT_EQ(FDir + L"ToolLongName-Renamed.exe", target.FullPath);
  EXPECT_TRUE(target.Exists);
}

TEST_F(RealFiles, TheTestRunsOnceAtDerivation) {
  const TRenamedTarget before = GetRenamedTarget(FDir + L"Tool.exe");
  MakeFile(L"Tool-Renamed.exe");
  EXPECT_FALSE(before.Exists);
  EXPECT_TRUE(GetRenamedTarget(FDir + L"Tool.exe").Exists);
}

TEST(TUnique, ResetKeepsLastError) {
  TFileHandle f(
      ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(f.Valid());
  ::SetLastError(ERROR_SHARING_VIOLATION);
  f.Reset();
  EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), ::GetLastError());
  EXPECT_FALSE(f.Valid());
  TFileHandle moved(std::move(f));
  EXPECT_FALSE(moved.Valid());
}

}  // namespace
