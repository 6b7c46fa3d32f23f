// shcore.dll serves only Windows 8.1 up to 10 1511: it is loaded when a form
// first needs the monitor's DPI, never where GetDpiForWindow answers, and
// from the system folder even when a DLL of its name lies on the search path.
// Each case needs a process that has not loaded shcore yet, so it runs in a
// child. Wine prefers its builtin DLLs; a per-program override, native first,
// makes the planted one eligible, which the control case shows. Windows
// needs none, but where shcore.dll is one of its known DLLs no copy
// elsewhere is ever loaded by name, and the case shows nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "built_file.h"
#include "child_process.h"
#include "dyn_api.h"
#include "gdi_handles.h"
#include "probe_form.h"
#include "ui_libraries.h"
#include "under_wine.h"
#include "user_registry.h"

namespace {

using probe::kTestLayout;
using probe::TProbeForm;

constexpr UINT kPlantedDpi = 168;  // what planted_shcore.cpp answers

std::wstring PlantedFolder() { return BuiltFile(FORMS_PLANTED_SHCORE_DIR); }

int SystemDpi() {
  const TWindowDC screen(nullptr);
  return ::GetDeviceCaps(screen.Get(), LOGPIXELSX);
}

// Whether the system maps this DLL from its own section for a load by name,
// wherever the search would find another: it is among the KnownDLLs.
bool KnownDll(const wchar_t* name) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\KnownDLLs", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  bool known = false;
  for (DWORD i = 0; !known; ++i) {
    wchar_t valueName[256];
    DWORD nameLength = 256;
    wchar_t data[MAX_PATH] = {};
    DWORD type = 0;
    DWORD bytes = sizeof data - sizeof(wchar_t);
    const LSTATUS status = ::RegEnumValueW(key, i, valueName, &nameLength, nullptr, &type,
                                           reinterpret_cast<BYTE*>(data), &bytes);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status == ERROR_SUCCESS && type == REG_SZ) known = SameText(data, name);
  }
  ::RegCloseKey(key);
  return known;
}

TEST(ShcoreLoad, LateAndFromTheSystemFolderOnly) {
  if (::GetFileAttributesW((SystemFolder() + L"\\shcore.dll").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "the system folder has no shcore.dll, as on Windows 7";
  if (KnownDll(L"shcore.dll")) GTEST_SKIP() << "shcore.dll is a known DLL here: no other copy is loaded by its name";
  std::unique_ptr<TUserRegistryString> nativeFirst;
  if (RunningUnderWine()) {
    nativeFirst = std::make_unique<TUserRegistryString>(L"Software\\Wine\\AppDefaults\\forms_tests.exe\\DllOverrides",
                                                        L"shcore", L"native,builtin");
  }
  struct TCase {
    const char* test;
    const wchar_t* role;
  };
  const TCase cases[] = {
      {"ShcoreInChild.PlantedLibraryIsEligible", L"shcore-control"},
      {"ShcoreInChild.LoadedLateFromTheSystemFolder", L"shcore-search-flag"},
      {"ShcoreInChild.LoadedLateFromTheSystemFolder", L"shcore-full-path"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.role)));
    const TChildRun run = RunTestInChild(c.test, c.role);
    EXPECT_TRUE(run.Passed(c.test)) << "exit code " << run.ExitCode << "\n" << run.Output;
  }
}

TEST(ShcoreInChild, PlantedLibraryIsEligible) {
  if (ChildRole() != L"shcore-control")
    GTEST_SKIP() << "runs in the child of ShcoreLoad.LateAndFromTheSystemFolderOnly";
  ASSERT_TRUE(::SetDllDirectoryW(PlantedFolder().c_str()));
  const HMODULE planted = ::LoadLibraryW(L"shcore.dll");
  ASSERT_NE(nullptr, planted);
  EXPECT_TRUE(SameText(PlantedFolder(), FolderOf(planted))) << testing::PrintToString(FolderOf(planted));
  // As the form would ask, through a pointer of its own type.
  const auto getDpi = reinterpret_cast<TShcoreApi::TGetDpiForMonitor>(
      reinterpret_cast<void*>(::GetProcAddress(planted, "GetDpiForMonitor")));
  ASSERT_NE(nullptr, getDpi);
  UINT dpiX = 0;
  UINT dpiY = 0;
  EXPECT_EQ(S_OK, getDpi(nullptr, TShcoreApi::kEffectiveDpi, &dpiX, &dpiY));
  EXPECT_EQ(kPlantedDpi, dpiX);
}

TEST(ShcoreInChild, LoadedLateFromTheSystemFolder) {
  const std::wstring role = ChildRole();
  if (role != L"shcore-search-flag" && role != L"shcore-full-path")
    GTEST_SKIP() << "runs in the child of ShcoreLoad.LateAndFromTheSystemFolderOnly";
  ASSERT_EQ(nullptr, ::GetModuleHandleW(L"shcore.dll")) << "this process must not have shcore yet";
  ASSERT_TRUE(::SetDllDirectoryW(PlantedFolder().c_str()));
  // Windows 7 without KB2533623, where the search cannot be limited by flags.
  if (role == L"shcore-full-path") DynApi().SetDefaultDllDirectories = nullptr;

  ASSERT_NE(nullptr, DynApi().GetDpiForWindow) << "Wine's user32 has it";
  {
    const TProbeForm form(kTestLayout);
    EXPECT_EQ(DynApi().GetDpiForWindow(form.Handle()), static_cast<UINT>(form.Dpi()));
    EXPECT_EQ(nullptr, ::GetModuleHandleW(L"shcore.dll")) << "loaded although GetDpiForWindow answers";
  }

  // Windows 8.1 up to 10 1511.
  DynApi().GetDpiForWindow = nullptr;
  TProbeForm form(kTestLayout);
  const HMODULE shcore = ::GetModuleHandleW(L"shcore.dll");
  ASSERT_NE(nullptr, shcore) << "the monitor's DPI was not asked for";
  EXPECT_TRUE(SameText(SystemFolder(), FolderOf(shcore))) << testing::PrintToString(FolderOf(shcore));
  EXPECT_NE(nullptr, ShcoreApi().GetDpiForMonitor);
  EXPECT_EQ(SystemDpi(), form.Dpi());
  EXPECT_NE(static_cast<int>(kPlantedDpi), form.Dpi());
}

}  // namespace
