// The form layer as the program runs it: under the program's manifest (see
// forms_tests.rc), with the common controls loaded as Initialize loads them,
// before the first test creates a window.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "child_process.h"
#include "ui_libraries.h"

namespace {

class TShippedEnvironment final : public testing::Environment {
public:
  void SetUp() override { ASSERT_TRUE(LoadCommonControls()); }
};

// Registered before main runs, as gtest_main gives no other hook.
testing::Environment* const gShipped = testing::AddGlobalTestEnvironment(new TShippedEnvironment);

std::string ManifestOfThisProgram() {
  const HRSRC resource = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  if (!resource) return std::string();
  const HGLOBAL loaded = ::LoadResource(nullptr, resource);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  return data ? std::string(static_cast<const char*>(data), ::SizeofResource(nullptr, resource)) : std::string();
}

TEST(FormsTestProgram, RunsUnderTheProgramsManifest) {
  const std::string manifest = ManifestOfThisProgram();
  EXPECT_NE(std::string::npos, manifest.find(">PerMonitorV2<"));
  EXPECT_NE(std::string::npos, manifest.find(">true/pm<"));
  EXPECT_NE(std::string::npos, manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));

  // The push buttons the forms create are the version-6 ones: their window
  // procedure lies in the side-by-side comctl32, not in user32 and not in the
  // system folder's comctl32 (version 5). Wine's DllGetVersion says 5 for
  // both copies, so the folder tells them apart.
  const HWND button = ::CreateWindowExW(0, L"BUTTON", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(nullptr, button);
  HMODULE owner = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(::GetClassLongPtrW(button, GCLP_WNDPROC)), &owner);
  ::DestroyWindow(button);
  ASSERT_NE(nullptr, owner);
  wchar_t path[MAX_PATH * 4] = {};
  const std::wstring file(path, ::GetModuleFileNameW(owner, path, MAX_PATH * 4));
  const std::wstring name = file.substr(file.find_last_of(L'\\') + 1);
  EXPECT_TRUE(SameText(L"comctl32.dll", name)) << testing::PrintToString(file);
  EXPECT_FALSE(SameText(SystemFolder(), FolderOf(owner))) << testing::PrintToString(file);
}

}  // namespace
