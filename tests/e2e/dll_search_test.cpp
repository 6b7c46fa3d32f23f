// A DLL planted beside Varnel under a system library's name must not be
// loaded: Varnel lies in other programs' folders, where anyone may drop one.
//
// What Wine 8 can show. Wine prefers its builtin DLLs, so the planted file is
// made eligible by a per-program override, native first, under
// HKCU\Software\Wine\AppDefaults\Tool.exe\DllOverrides. (WINEDLLOVERRIDES
// in the child's environment does nothing: Wine reads it from the Unix
// environment the driver itself was started with, and +module shows
// "got hardcoded default" for every library.)
// Windows has no builtin copies, so the key is only written under Wine.
// Under +loaddll, Varnel on Wine loads nothing by LoadLibrary after
// start-up, and its Start loads nothing at all: the shell creates the process
// directly. What it does load later comes from delay imports of Wine's own
// DLLs (msimg32 for uxtheme while painting; ole32, combase and rpcrt4 for
// imm32), and Wine resolves those through the process's classic DLL path,
// application folder first, whatever SetDefaultDllDirectories said: those
// loads cannot show the restriction (see the disabled test below). uxtheme,
// which the common controls load, can (see below).
// So the tests here make Varnel itself call LoadLibraryW for a library it
// does not have yet (propsys, which Windows' shell loads on demand), through
// a thread started inside the running process: the search it gets is
// exactly the one that any later plain LoadLibraryW in Varnel gets.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "varnel_rig.h"

namespace e2e {
namespace {

struct TPlanted {
  std::wstring FileName;  // e.g. propsys.dll
  std::wstring Marker;    // left in the record folder when it is loaded
  std::unique_ptr<TUserRegistryString> Override;
};

// Varnel's exe name in these tests, the key of Wine's per-program override.
constexpr wchar_t kExeName[] = L"Tool.exe";

TPlanted Plant(TVarnelRig& rig, const std::wstring& library) {
  TPlanted planted{library + L".dll", rig.RecordDirectory() + library + L".dll.loaded", nullptr};
  EXPECT_TRUE(
      ::CopyFileW(PathOfBuiltFile(VARNEL_E2E_PLANTED_DLL).c_str(), (rig.Folder() + planted.FileName).c_str(), TRUE))
      << "cannot plant " << testing::PrintToString(planted.FileName);
  // Native first, so that Wine would take the planted file if the search
  // reached it. Windows has no builtin copies and needs no such key.
  if (RunningUnderWine()) {
    planted.Override = std::make_unique<TUserRegistryString>(
        std::wstring(L"Software\\Wine\\AppDefaults\\") + kExeName + L"\\DllOverrides", library, L"native,builtin");
  }
  return planted;
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Runs LoadLibraryW(name) on a new thread inside the instance's process and
// returns what it returned (a 32-bit process: the handle fits the exit code).
DWORD LoadLibraryInside(TVarnelRig& rig, const std::wstring& name, size_t i = 0) {
  const HANDLE process = rig.Instance(i).Process.Get();
  const SIZE_T bytes = (name.size() + 1) * sizeof(wchar_t);
  void* remote = ::VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  EXPECT_NE(nullptr, remote);
  if (!remote) return 0;
  EXPECT_TRUE(::WriteProcessMemory(process, remote, name.c_str(), bytes, nullptr));
  // kernel32 lies at the same address in every process of the session.
  const FARPROC load = ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW");
  THandle thread(::CreateRemoteThread(process, nullptr, 0,
                                      reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(load)), remote,
                                      0, nullptr));
  EXPECT_TRUE(thread) << "CreateRemoteThread failed with error " << ::GetLastError();
  DWORD result = 0;
  if (thread) {
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread.Get(), 10000));
    ::GetExitCodeThread(thread.Get(), &result);
  }
  ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return result;
}

TEST(DllSearch, PlantedLibraryIsNotLoadedAfterStartUp) {
  struct TCase {
    const char* name;
    const char* hostProgram;  // null: the real Varnel.exe
    bool restricted;
  };
  const TCase cases[] = {
      {"Varnel", nullptr, true},
      {"control: the same program without the restriction", VARNEL_E2E_UNRESTRICTED, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVarnelRig rig(kExeName, true, c.hostProgram);
    const TPlanted planted = Plant(rig, L"propsys");
    ASSERT_TRUE(rig.StartQuoted(L"-x"));
    ASSERT_FALSE(Exists(planted.Marker)) << "loaded during start-up";
    const DWORD module = LoadLibraryInside(rig, planted.FileName);
    if (c.restricted) {
      EXPECT_FALSE(Exists(planted.Marker)) << "the planted DLL was loaded";
      EXPECT_NE(0u, module) << "the system's own library is there to be loaded";
      // Start loads nothing from the folder either.
      ::PostMessageW(rig.Control(kStartId), BM_CLICK, 0, 0);
      ASSERT_EQ(1u, rig.WaitForRecords(1).size());
      EXPECT_FALSE(Exists(planted.Marker)) << "the planted DLL was loaded by Start";
    } else {
      EXPECT_TRUE(Exists(planted.Marker)) << "the test cannot see a planted DLL being loaded";
      EXPECT_EQ(0u, module) << "the planted DLL refuses to stay";
    }
    EXPECT_TRUE(rig.ExitsByItsButton());
  }
}

// uxtheme is what the common controls load as they attach. Were they
// imported, that load would happen before the exe's first instruction, with
// the folder searched first; they are loaded after the restriction instead.
TEST(DllSearch, LibraryTheCommonControlsLoadIsNotTakenFromTheFolder) {
  TVarnelRig rig(kExeName, true);
  const TPlanted planted = Plant(rig, L"uxtheme");
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  EXPECT_FALSE(Exists(planted.Marker)) << "the planted DLL was loaded";
  EXPECT_TRUE(rig.ExitsByItsButton());
}

// Fails on Wine 8, kept to show how: msimg32 comes through a delay import of
// Wine's own uxtheme while painting, which Wine resolves through the classic
// DLL path, application folder first, whatever SetDefaultDllDirectories said.
// The planted msimg32 also makes Wine abort the process, "unimplemented
// function msimg32.dll.AlphaBlend", as the refused DLL leaves the delay
// import empty. Windows' own uxtheme links msimg32 normally, so the
// restriction covers it there. Run with --gtest_also_run_disabled_tests.
TEST(DllSearch, DISABLED_LibraryWinesUxthemeDelayLoadsIsNotTakenFromTheFolder) {
  TVarnelRig rig(kExeName, true);
  const TPlanted planted = Plant(rig, L"msimg32");
  const bool started = rig.StartQuoted(L"-x");
  EXPECT_FALSE(Exists(planted.Marker)) << "the planted DLL was loaded";
  if (started) ::PostMessageW(rig.Control(kExitId), BM_CLICK, 0, 0);
}

}  // namespace
}  // namespace e2e
