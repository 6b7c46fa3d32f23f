// The shell is loaded on the first launch, from the system folder, on a
// thread that has become a single-threaded COM apartment.
#include <gtest/gtest.h>

#include <objbase.h>

#include <string>

#include "child_process.h"
#include "com_entry.h"
#include "dyn_api.h"
#include "dyn_api_restorer.h"
#include "shell_api.h"

namespace {

// What the shell's loader asked COM for, on the way to the real call.
struct TApartmentRequests {
  static inline TComApi::TCoInitializeEx Real = nullptr;
  static inline int Calls = 0;
  static inline DWORD Flags = 0;
  static inline DWORD ThreadId = 0;
  static HRESULT WINAPI Record(LPVOID reserved, DWORD flags) {
    ++Calls;
    Flags = flags;
    ThreadId = ::GetCurrentThreadId();
    return Real(reserved, flags);
  }
};

TEST(ShellApi, FirstCallLoadsShellFromSystemFolderIntoAnApartment) {
  ASSERT_EQ(nullptr, ::GetModuleHandleW(L"shell32.dll")) << "this process must not have the shell yet";
  TApartmentRequests::Real = ComApi().CoInitializeEx;
  ASSERT_NE(nullptr, TApartmentRequests::Real);
  ComApi().CoInitializeEx = &TApartmentRequests::Record;
  const TShellApi& shell = ShellApi();
  ComApi().CoInitializeEx = TApartmentRequests::Real;
  ASSERT_NE(nullptr, shell.ShellExecuteW);
  // OLE1's DDE is off: the shell's own guidance for ShellExecute callers.
  // The apartment checks below cannot see that flag, so it is read here.
  EXPECT_EQ(1, TApartmentRequests::Calls);
  EXPECT_EQ(static_cast<DWORD>(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE), TApartmentRequests::Flags);
  EXPECT_EQ(::GetCurrentThreadId(), TApartmentRequests::ThreadId);
  for (const wchar_t* name : {L"shell32.dll", L"ole32.dll"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    const HMODULE module = ::GetModuleHandleW(name);
    ASSERT_NE(nullptr, module);
    EXPECT_TRUE(SameText(SystemFolder(), FolderOf(module))) << testing::PrintToString(FolderOf(module));
  }

  // The thread is a single-threaded apartment now: asking for the
  // multithreaded one is refused, asking for the same again is a no-op.
  const TComEntry com = ComEntryOf(::GetModuleHandleW(L"ole32.dll"));
  ASSERT_TRUE(com.Initialize && com.Uninitialize);
  EXPECT_EQ(RPC_E_CHANGED_MODE, com.Initialize(nullptr, COINIT_MULTITHREADED));
  const HRESULT again = com.Initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  EXPECT_EQ(S_FALSE, again);
  if (SUCCEEDED(again)) com.Uninitialize();

  ComApi().CoInitializeEx = &TApartmentRequests::Record;
  EXPECT_EQ(&shell, &ShellApi());
  EXPECT_EQ(shell.ShellExecuteW, ShellApi().ShellExecuteW);
  ComApi().CoInitializeEx = TApartmentRequests::Real;
  EXPECT_EQ(1, TApartmentRequests::Calls) << "a later call asked for the apartment again";
}

// A DLL of the wanted name lies on the ordinary search path (here through
// SetDllDirectoryW): the system-folder load must not take it, whether or not
// the search can be limited with flags.
TEST(LoadSystemLibrary, PassesOverADllOutsideTheSystemFolder) {
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring folder = std::wstring(temp) + L"varnel-forms-" + std::to_wstring(::GetCurrentProcessId());
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  const wchar_t* const name = L"varnel-planted.dll";
  const std::wstring planted = folder + L"\\" + name;
  wchar_t self[MAX_PATH * 4] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  // Any PE image will do: the loader maps an exe as a library too.
  ASSERT_TRUE(::CopyFileW(self, planted.c_str(), FALSE));
  ASSERT_TRUE(::SetDllDirectoryW(folder.c_str()));

  const HMODULE control = ::LoadLibraryW(name);
  EXPECT_NE(nullptr, control) << "the ordinary search finds the planted DLL";
  if (control) ::FreeLibrary(control);

  struct TCase {
    const char* name;
    bool limitable;  // false: Windows 7 without KB2533623, forced through the seam
  };
  for (const TCase& c : {TCase{"search limited by flag", true}, TCase{"full system path_ForcedNullSeam", false}}) {
    SCOPED_TRACE(c.name);
    TDynApiRestorer restore;
    if (!c.limitable) DynApi().SetDefaultDllDirectories = nullptr;
    const HMODULE module = LoadSystemLibrary(name);
    EXPECT_EQ(nullptr, module);
    if (module) ::FreeLibrary(module);
    const HMODULE kernel32 = LoadSystemLibrary(L"kernel32.dll");
    EXPECT_EQ(::GetModuleHandleW(L"kernel32.dll"), kernel32) << "a system DLL is found";
    if (kernel32) ::FreeLibrary(kernel32);
  }

  ::SetDllDirectoryW(nullptr);
  ::DeleteFileW(planted.c_str());
  ::RemoveDirectoryW(folder.c_str());
}

}  // namespace

// The folder that the checks above and the shcore cases compare a module's
// folder with. Under WOW64, on every 64-bit Windows, the loader names the
// system's DLLs in the WOW64 folder; Wine's 32-bit prefix has no WOW64.
TEST(SystemFolder, TheWow64FolderUnderWow64_Seam) {
  const std::wstring wow64 = L"C:\\Windows\\SysWOW64";
  const std::wstring system = L"C:\\Windows\\system32";
  EXPECT_EQ(wow64, LoaderSystemFolder(wow64, system));
  EXPECT_EQ(system, LoaderSystemFolder(L"", system));
  EXPECT_TRUE(SameText(SystemFolder(), FolderOf(::GetModuleHandleW(L"kernel32.dll"))))
      << testing::PrintToString(FolderOf(::GetModuleHandleW(L"kernel32.dll")));
}
