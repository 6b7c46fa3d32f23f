#include "file_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "renamed_target.h"
#include "unique_handle.h"

namespace {

// Replays recorded answers for the cases Wine cannot produce (reparse points,
// sharing violations on a link's target, unusual attribute errors) and counts
// which calls the decision made.
class TRecordedProbe final : public IFileProbe {
public:
  TAttributeAnswer Attributes;
  TFindAnswer Find;
  TOpenAnswer Open;
  int AttributeCalls = 0, FindCalls = 0, OpenCalls = 0;

  TAttributeAnswer QueryAttributes(const std::wstring&) override {
    ++AttributeCalls;
    return Attributes;
  }
  TFindAnswer FindEntry(const std::wstring&) override {
    ++FindCalls;
    return Find;
  }
  TOpenAnswer OpenForReading(const std::wstring&) override {
    ++OpenCalls;
    return Open;
  }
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
      {"read-only hidden system file", {true, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, 0}, {}, {}, true, 0, 0},
      {"directory", {true, kDir, 0}, {}, {}, false, 0, 0},
      {"file not found", {false, 0, ERROR_FILE_NOT_FOUND}, {true, kFile}, {}, false, 0, 0},
      {"path not found", {false, 0, ERROR_PATH_NOT_FOUND}, {true, kFile}, {}, false, 0, 0},
      {"invalid name", {false, 0, ERROR_INVALID_NAME}, {true, kFile}, {}, false, 0, 0},
      {"access denied, listing shows a file", {false, 0, ERROR_ACCESS_DENIED}, {true, kFile}, {}, true, 1, 0},
      {"sharing violation, listing shows a file", {false, 0, ERROR_SHARING_VIOLATION}, {true, kFile}, {}, true, 1, 0},
      {"access denied, listing shows a directory", {false, 0, ERROR_ACCESS_DENIED}, {true, kDir}, {}, false, 1, 0},
      {"access denied, listing finds nothing", {false, 0, ERROR_ACCESS_DENIED}, {false, 0}, {}, false, 1, 0},
      {"bad net path, listing finds nothing", {false, 0, ERROR_BAD_NETPATH}, {false, 0}, {}, false, 1, 0},
      {"directory link or junction", {true, kLink | kDir, 0}, {}, {true, 0}, false, 0, 0},
      {"file link, target readable", {true, kLink, 0}, {}, {true, 0}, true, 0, 1},
      {"file link, target locked by another process", {true, kLink, 0}, {}, {false, ERROR_SHARING_VIOLATION}, true, 0, 1},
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
  }
}

// Real calls on real files in a fresh temporary folder.
class RealFiles : public ::testing::Test {
protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    ASSERT_NE(0u, ::GetTempPathW(MAX_PATH + 1, temp));
    wchar_t name[64];
    swprintf(name, 64, L"varnel-probe-%lu-%lu", ::GetCurrentProcessId(), ::GetTickCount());
    FDir = std::wstring(temp) + name + L"\\";
    ASSERT_TRUE(::CreateDirectoryW(FDir.c_str(), nullptr));
  }
  void TearDown() override {
    for (const wchar_t* n : {L"Tool-Renamed.exe", L"locked.exe"}) ::DeleteFileW((FDir + n).c_str());
    ::RemoveDirectoryW((FDir + L"Tool-Renamed.exe").c_str());
    ::RemoveDirectoryW(FDir.c_str());
  }
  void MakeFile(const std::wstring& name) {
    TFileHandle f(::CreateFileW((FDir + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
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

TEST_F(RealFiles, FileHeldOpenWithoutSharingStillCounts) {
  MakeFile(L"locked.exe");
  TFileHandle lock(::CreateFileW((FDir + L"locked.exe").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(lock.Valid());
  EXPECT_TRUE(Exists(FDir + L"locked.exe"));
}

TEST_F(RealFiles, TheTestRunsOnceAtDerivation) {
  const TRenamedTarget before = GetRenamedTarget(FDir + L"Tool.exe");
  MakeFile(L"Tool-Renamed.exe");
  EXPECT_FALSE(before.Exists);
  EXPECT_TRUE(GetRenamedTarget(FDir + L"Tool.exe").Exists);
}

TEST(TUnique, ResetKeepsLastError) {
  TFileHandle f(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(f.Valid());
  ::SetLastError(ERROR_SHARING_VIOLATION);
  f.Reset();
  EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), ::GetLastError());
  EXPECT_FALSE(f.Valid());
  TFileHandle moved(std::move(f));
  EXPECT_FALSE(moved.Valid());
}

}  // namespace
