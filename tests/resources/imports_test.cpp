// What the built program imports, parsed from its import directory. It must
// start on a plain Windows 7: system DLLs only, and nothing newer than 7
// bound at load time.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>

#include "exe_under_test.h"
#include "pe_file.h"

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return s;
}

// Exactly the DLLs the program uses today; a new one has to be added here on purpose.
const std::set<std::string> kAllowedDlls = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "msvcrt.dll",
};

// Run-time DLLs of the compiler: linked statically, so they need not ship beside the program.
const char* const kCompilerRuntimePrefixes[] = {"libgcc", "libstdc++", "libwinpthread", "libssp", "libatomic"};

// Functions newer than Windows 7. Imported directly, any one of them stops the
// program from loading there; they must be looked up with GetProcAddress.
struct TTooNew {
  const char* function;
  const char* since;
};
const TTooNew kTooNew[] = {
    {"GetDpiForWindow", "Windows 10 1607"},
    {"GetDpiForSystem", "Windows 10 1607"},
    {"GetDpiForMonitor", "Windows 8.1 (shcore)"},
    {"SetProcessDpiAwareness", "Windows 8.1 (shcore)"},
    {"GetProcessDpiAwareness", "Windows 8.1 (shcore)"},
    {"SetProcessDpiAwarenessContext", "Windows 10 1703"},
    {"SetThreadDpiAwarenessContext", "Windows 10 1607"},
    {"GetThreadDpiAwarenessContext", "Windows 10 1607"},
    {"GetWindowDpiAwarenessContext", "Windows 10 1607"},
    {"GetAwarenessFromDpiAwarenessContext", "Windows 10 1607"},
    {"AreDpiAwarenessContextsEqual", "Windows 10 1607"},
    {"IsValidDpiAwarenessContext", "Windows 10 1607"},
    {"SystemParametersInfoForDpi", "Windows 10 1607"},
    {"GetSystemMetricsForDpi", "Windows 10 1607"},
    {"AdjustWindowRectExForDpi", "Windows 10 1607"},
    {"EnableNonClientDpiScaling", "Windows 10 1607"},
    {"GetDpiFromDpiAwarenessContext", "Windows 10 1803"},
    {"LogicalToPhysicalPointForPerMonitorDPI", "Windows 8.1"},
    {"PhysicalToLogicalPointForPerMonitorDPI", "Windows 8.1"},
    {"SetDefaultDllDirectories", "Windows 8 (7 only with KB2533623)"},
    {"AddDllDirectory", "Windows 8 (7 only with KB2533623)"},
    {"RemoveDllDirectory", "Windows 8 (7 only with KB2533623)"},
    {"GetSystemTimePreciseAsFileTime", "Windows 8"},
    {"CreateFile2", "Windows 8"},
    {"GetCurrentThreadStackLimits", "Windows 8"},
    {"GetOverlappedResultEx", "Windows 8"},
    {"WaitOnAddress", "Windows 8"},
    {"WakeByAddressSingle", "Windows 8"},
    {"WakeByAddressAll", "Windows 8"},
    {"InitializeSynchronizationBarrier", "Windows 8"},
    {"EnterSynchronizationBarrier", "Windows 8"},
    {"PrefetchVirtualMemory", "Windows 8"},
    {"EnableMouseInPointer", "Windows 8"},
    {"GetPointerType", "Windows 8"},
    {"SetThreadDescription", "Windows 10 1607"},
    {"GetThreadDescription", "Windows 10 1607"},
};

class Imports : public ::testing::Test {
protected:
  std::vector<TImportedDll> Dlls;

  void SetUp() override {
    std::string error;
    const std::optional<TPeFile> pe = TPeFile::Read(ExeUnderTest(), error);
    ASSERT_TRUE(pe) << error;
    std::optional<std::vector<TImportedDll>> dlls = pe->Imports(error);
    ASSERT_TRUE(dlls) << error;
    Dlls = std::move(*dlls);
    const IMAGE_DATA_DIRECTORY delayed = pe->Directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT);
    // Delay-loaded imports would dodge the checks below; the program has none.
    ASSERT_EQ(0u, delayed.VirtualAddress) << "delay-load imports present";
  }
};

TEST_F(Imports, ListForTheRecord) {
  ASSERT_FALSE(Dlls.empty());
  std::cout << "Imports of " << std::string(VARNEL_EXE_PATH) << ":\n";
  for (const TImportedDll& dll : Dlls) {
    std::cout << "  " << dll.Name << " (" << dll.Functions.size() << "):";
    for (const std::string& f : dll.Functions) std::cout << " " << f;
    std::cout << "\n";
  }
}

TEST_F(Imports, OnlyWindowsSystemDlls) {
  for (const TImportedDll& dll : Dlls) {
    SCOPED_TRACE(dll.Name);
    const std::string name = Lower(dll.Name);
    for (const char* prefix : kCompilerRuntimePrefixes) {
      EXPECT_NE(0, name.compare(0, std::char_traits<char>::length(prefix), prefix)) << "compiler run-time DLL";
    }
    EXPECT_EQ(1u, kAllowedDlls.count(name)) << "not on the list of system DLLs the program may use";
    EXPECT_FALSE(dll.Functions.empty());
  }
}

TEST_F(Imports, NothingNewerThanWindows7) {
  for (const TTooNew& f : kTooNew) {
    SCOPED_TRACE(f.function);
    for (const TImportedDll& dll : Dlls) {
      EXPECT_EQ(0, std::count(dll.Functions.begin(), dll.Functions.end(), f.function))
          << "imported from " << dll.Name << "; it needs " << f.since << " and must be resolved at run time";
    }
  }
}

}  // namespace
