// The own path however long: Wine 8 starts no exe whose path has 260 code
// units or more, so paths beyond that reach the buffer-growing loop through
// a getter that keeps GetModuleFileNameW's contract.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application.h"
#include "module_file_name.h"
#include "renamed_target.h"

namespace {

// GetModuleFileNameW as documented from Vista on: a path that does not fit
// is cut to the buffer, still terminated, and the buffer's size comes back
// with ERROR_INSUFFICIENT_BUFFER.
class TFakeModuleFileName {
public:
  explicit TFakeModuleFileName(std::wstring path) : FPath(std::move(path)) {}

  DWORD operator()(wchar_t* buffer, DWORD size) {
    FSizesAsked.push_back(size);
    if (FPath.empty()) {
      ::SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    if (FPath.size() < size) {
      FPath.copy(buffer, FPath.size());
      buffer[FPath.size()] = L'\0';
      ::SetLastError(ERROR_SUCCESS);
      return static_cast<DWORD>(FPath.size());
    }
    FPath.copy(buffer, size - 1);
    buffer[size - 1] = L'\0';
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }

  const std::vector<DWORD>& SizesAsked() const { return FSizesAsked; }

private:
  std::wstring FPath;
  std::vector<DWORD> FSizesAsked;
};

std::wstring PathOfLength(size_t units) {
  // Folders of 9 units each, then a name of at least one unit and ".exe".
  std::wstring path = L"C:\\";
  while (path.size() + 9 + 5 <= units) {
    path += L"folder-" + std::wstring(1, static_cast<wchar_t>(L'a' + path.size() % 26)) + L"\\";
  }
  path += std::wstring(units - path.size() - 4, L'T') + L".exe";
  return path;
}

TEST(ModuleFileNameFrom, LongPathsComeBackWhole) {
  struct TCase {
    const char* name;
    size_t length;
  };
  const TCase cases[] = {
      {"short", 20},
      {"MAX_PATH - 1, the longest Wine starts", MAX_PATH - 1},
      {"MAX_PATH: fits the first buffer with its terminator", MAX_PATH},
      {"MAX_PATH + 1: fills the first buffer exactly", MAX_PATH + 1},
      {"400 units", 400},
      {"fills the second buffer exactly", 2 * (MAX_PATH + 1)},
      {"the longest path the system has", 32767},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring path = PathOfLength(c.length);
    ASSERT_EQ(c.length, path.size());
    TFakeModuleFileName fake(path);
    EXPECT_EQ(path, ModuleFileNameFrom([&fake](wchar_t* b, DWORD n) { return fake(b, n); }));
    // Each retry asks with a bigger buffer, and the last one fitted.
    const std::vector<DWORD>& sizes = fake.SizesAsked();
    ASSERT_FALSE(sizes.empty());
    for (size_t i = 1; i < sizes.size(); ++i) EXPECT_GT(sizes[i], sizes[i - 1]);
    EXPECT_GT(sizes.back(), path.size());
  }
}

TEST(ModuleFileNameFrom, FailureGivesEmptyPath) {
  TFakeModuleFileName fake(L"");
  EXPECT_EQ(L"", ModuleFileNameFrom([&fake](wchar_t* b, DWORD n) { return fake(b, n); }));
  EXPECT_EQ(1u, fake.SizesAsked().size()) << "a failure is not retried";
}

TEST(ModuleFileNameFrom, FourHundredUnitPathNamesTheRightTarget) {
  // What the window does with the own path: the renamed target beside it.
  // The target's path alone, without this loop, is checked in
  // tests/invocation/renamed_target_test.cpp (OwnPathLongerThanMaxPathIsUsedWhole).
  const std::wstring path = PathOfLength(400);
  TFakeModuleFileName fake(path);
  const std::wstring own = ModuleFileNameFrom([&fake](wchar_t* b, DWORD n) { return fake(b, n); });
  const TRenamedTarget target = GetRenamedTarget(own);
  const std::wstring folder = path.substr(0, path.rfind(L'\\') + 1);
  const std::wstring base = path.substr(folder.size(), path.size() - folder.size() - 4);
  EXPECT_EQ(base + L"-Renamed.exe", target.FileName);
  EXPECT_EQ(folder + base + L"-Renamed.exe", target.FullPath);
  EXPECT_FALSE(target.Exists);
}

TEST(ModuleFileName, RealModuleMatchesTheGetterLoop) {
  // The wrapper is the loop over the real call, nothing more.
  wchar_t direct[MAX_PATH * 4] = {};
  const DWORD n = ::GetModuleFileNameW(nullptr, direct, MAX_PATH * 4);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::wstring(direct, n), ModuleFileName(nullptr));
  EXPECT_EQ(ModuleFileName(nullptr), Application->ExeName());
}

}  // namespace
