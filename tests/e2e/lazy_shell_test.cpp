// The shell is loaded when Start is first pressed, not at start-up: whatever
// the window does not need before it is shown is paid on every start.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "varnel_rig.h"

namespace e2e {
namespace {

std::wstring Lower(std::wstring s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; });
  return s;
}

// Base names, in lower case, of the modules mapped into another process.
std::vector<std::wstring> ModulesOf(HANDLE process) {
  std::vector<HMODULE> modules(512);
  DWORD needed = 0;
  if (!::K32EnumProcessModules(process, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)),
                               &needed)) {
    ADD_FAILURE() << "EnumProcessModules failed with error " << ::GetLastError();
    return {};
  }
  modules.resize(std::min<size_t>(modules.size(), needed / sizeof(HMODULE)));
  std::vector<std::wstring> names;
  for (const HMODULE module : modules) {
    wchar_t name[MAX_PATH] = {};
    if (::K32GetModuleBaseNameW(process, module, name, MAX_PATH)) names.push_back(Lower(name));
  }
  return names;
}

bool Has(const std::vector<std::wstring>& modules, const wchar_t* name) {
  return std::find(modules.begin(), modules.end(), name) != modules.end();
}

TEST(LazyShell, Shell32ArrivesWithTheFirstStart) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  const std::vector<std::wstring> before = ModulesOf(rig.Instance().Process.Get());
  ASSERT_TRUE(Has(before, L"user32.dll")) << "the module list is readable";
  EXPECT_FALSE(Has(before, L"shell32.dll")) << "shell32 is loaded before anything is launched";
  // ole32 cannot be checked the same way here: Wine's X11 driver loads it for
  // drag and drop in every process with a window. The forms tests check that
  // the first launch loads it from the system folder and enters an apartment.

  ::PostMessageW(rig.Control(kStartId), BM_CLICK, 0, 0);
  ASSERT_EQ(1u, rig.WaitForRecords(1).size());
  const std::vector<std::wstring> after = ModulesOf(rig.Instance().Process.Get());
  EXPECT_TRUE(Has(after, L"shell32.dll"));

  // A second Start reuses what the first one loaded.
  ::PostMessageW(rig.Control(kStartId), BM_CLICK, 0, 0);
  EXPECT_EQ(2u, rig.WaitForRecords(2).size());
}

}  // namespace
}  // namespace e2e
