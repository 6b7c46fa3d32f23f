// Initialize limits the DLL search to the system folder. Wine cannot show
// the effect on the libraries that its own DLLs load on demand (see
// tests/e2e/dll_search_test.cpp), so the call itself is checked through the
// run-time resolved entry point.
#include <gtest/gtest.h>

#include <vector>

#include "application.h"
#include "dyn_api.h"
#include "dyn_api_restorer.h"

namespace {

std::vector<DWORD> gFlagsAsked;

BOOL WINAPI FakeSetDefaultDllDirectories(DWORD flags) {
  gFlagsAsked.push_back(flags);
  return TRUE;
}

TEST(InitializeDllSearch, SystemFolderOnlyThroughTheSeam) {
  TDynApiRestorer restore;
  ASSERT_NE(nullptr, DynApi().SetDefaultDllDirectories) << "Wine's kernel32 has it";
  gFlagsAsked.clear();
  DynApi().SetDefaultDllDirectories = &FakeSetDefaultDllDirectories;
  Application->Initialize();
  ASSERT_EQ(1u, gFlagsAsked.size());
  EXPECT_EQ(static_cast<DWORD>(LOAD_LIBRARY_SEARCH_SYSTEM32), gFlagsAsked[0]);
}

TEST(InitializeDllSearch, WithoutTheFunctionStartUpGoesOn) {
  // Windows 7 without KB2533623 has no SetDefaultDllDirectories.
  TDynApiRestorer restore;
  DynApi().SetDefaultDllDirectories = nullptr;
  Application->Initialize();  // must not call through the null pointer
  SUCCEED();
}

}  // namespace
