// What the built program imports, parsed from its import directory. It must
// start on a plain Windows 7 SP1: Windows' own DLLs only, and nothing bound at
// load time that Windows 7 does not have. Anything newer is resolved at run
// time with GetProcAddress, and a library that is needed only later (the
// shell) is loaded only then. scripts/imports.sh lists what a build imports.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "exe_under_test.h"
#include "pe_file.h"

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return s;
}

// Exactly these DLLs: loading any other one at start-up costs time on every
// start, and shell32 in particular is loaded on the first Start instead.
const std::set<std::string> kDlls = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll"};

// The documented minimum client of each function, as far as this list needs
// it: everything must be there on Windows 7 SP1, and a function listed with a
// later minimum fails the check as an unlisted one does.
enum class TRelease { XpOrEarlier, Vista, Windows7, Windows8OrLater };
constexpr TRelease kXp = TRelease::XpOrEarlier;
constexpr TRelease kVista = TRelease::Vista;

struct TAllowed {
  const char* dll;
  const char* function;
  TRelease since;
};

// Every function the exe may import, each reviewed against its documented
// minimum. msvcrt.dll is Windows' own C run-time DLL, in every release; its
// functions here come from the compiler's start-up code and the statically
// linked C++ run time. A new import fails ImportsAreReviewed until it has been
// checked and added here.
const TAllowed kAllowed[] = {
    {"kernel32.dll", "AddVectoredExceptionHandler", kXp},
    {"kernel32.dll", "CloseHandle", kXp},
    {"kernel32.dll", "CompareStringOrdinal", kVista},
    {"kernel32.dll", "CompareStringW", kXp},
    {"kernel32.dll", "CreateEventA", kXp},
    {"kernel32.dll", "CreateFileW", kXp},
    {"kernel32.dll", "CreateSemaphoreA", kXp},
    {"kernel32.dll", "CreateSemaphoreW", kXp},
    {"kernel32.dll", "DeleteCriticalSection", kXp},
    {"kernel32.dll", "DuplicateHandle", kXp},
    {"kernel32.dll", "EnterCriticalSection", kXp},
    {"kernel32.dll", "ExitProcess", kXp},
    {"kernel32.dll", "FindClose", kXp},
    {"kernel32.dll", "FindFirstFileW", kXp},
    {"kernel32.dll", "FindResourceW", kXp},
    {"kernel32.dll", "FreeLibrary", kXp},
    {"kernel32.dll", "GetCommandLineW", kXp},
    {"kernel32.dll", "GetCurrentProcess", kXp},
    {"kernel32.dll", "GetCurrentProcessId", kXp},
    {"kernel32.dll", "GetCurrentThread", kXp},
    {"kernel32.dll", "GetCurrentThreadId", kXp},
    {"kernel32.dll", "GetFileAttributesW", kXp},
    {"kernel32.dll", "GetHandleInformation", kXp},
    {"kernel32.dll", "GetLastError", kXp},
    {"kernel32.dll", "GetLongPathNameW", kXp},
    {"kernel32.dll", "GetModuleFileNameW", kXp},
    {"kernel32.dll", "GetModuleHandleA", kXp},
    {"kernel32.dll", "GetModuleHandleW", kXp},
    {"kernel32.dll", "GetProcAddress", kXp},
    {"kernel32.dll", "GetProcessAffinityMask", kXp},
    {"kernel32.dll", "GetShortPathNameW", kXp},
    {"kernel32.dll", "GetStartupInfoW", kXp},
    {"kernel32.dll", "GetSystemDirectoryW", kXp},
    {"kernel32.dll", "GetSystemTimeAsFileTime", kXp},
    {"kernel32.dll", "GetThreadContext", kXp},
    {"kernel32.dll", "GetThreadPriority", kXp},
    {"kernel32.dll", "GetTickCount64", kVista},
    {"kernel32.dll", "InitializeCriticalSection", kXp},
    {"kernel32.dll", "IsDebuggerPresent", kXp},
    {"kernel32.dll", "LeaveCriticalSection", kXp},
    {"kernel32.dll", "LoadLibraryA", kXp},
    {"kernel32.dll", "LoadLibraryExW", kXp},
    {"kernel32.dll", "LoadLibraryW", kXp},
    {"kernel32.dll", "LoadResource", kXp},
    {"kernel32.dll", "LockResource", kXp},
    {"kernel32.dll", "MulDiv", kXp},
    {"kernel32.dll", "MultiByteToWideChar", kXp},
    {"kernel32.dll", "OpenProcess", kXp},
    {"kernel32.dll", "OutputDebugStringA", kXp},
    {"kernel32.dll", "OutputDebugStringW", kXp},
    {"kernel32.dll", "RaiseException", kXp},
    {"kernel32.dll", "ReleaseSemaphore", kXp},
    {"kernel32.dll", "RemoveVectoredExceptionHandler", kXp},
    {"kernel32.dll", "ResetEvent", kXp},
    {"kernel32.dll", "ResumeThread", kXp},
    {"kernel32.dll", "SetEvent", kXp},
    {"kernel32.dll", "SetLastError", kXp},
    {"kernel32.dll", "SetProcessAffinityMask", kXp},
    {"kernel32.dll", "SetThreadContext", kXp},
    {"kernel32.dll", "SetThreadPriority", kXp},
    {"kernel32.dll", "SetUnhandledExceptionFilter", kXp},
    {"kernel32.dll", "SizeofResource", kXp},
    {"kernel32.dll", "Sleep", kXp},
    {"kernel32.dll", "SuspendThread", kXp},
    {"kernel32.dll", "TerminateProcess", kXp},
    {"kernel32.dll", "TlsAlloc", kXp},
    {"kernel32.dll", "TlsFree", kXp},
    {"kernel32.dll", "TlsGetValue", kXp},
    {"kernel32.dll", "TlsSetValue", kXp},
    {"kernel32.dll", "TryEnterCriticalSection", kXp},
    {"kernel32.dll", "VirtualProtect", kXp},
    {"kernel32.dll", "VirtualQuery", kXp},
    {"kernel32.dll", "WaitForMultipleObjects", kXp},
    {"kernel32.dll", "WaitForSingleObject", kXp},
    {"kernel32.dll", "WideCharToMultiByte", kXp},
    {"user32.dll", "AdjustWindowRectEx", kXp},
    {"user32.dll", "CreateWindowExW", kXp},
    {"user32.dll", "DefWindowProcW", kXp},
    {"user32.dll", "DestroyWindow", kXp},
    {"user32.dll", "DispatchMessageW", kXp},
    {"user32.dll", "DrawTextW", kXp},
    {"user32.dll", "EnableWindow", kXp},
    {"user32.dll", "GetActiveWindow", kXp},
    {"user32.dll", "GetAncestor", kXp},
    {"user32.dll", "GetAsyncKeyState", kXp},
    {"user32.dll", "GetClassInfoExW", kXp},
    {"user32.dll", "GetClientRect", kXp},
    {"user32.dll", "GetDC", kXp},
    {"user32.dll", "GetDlgCtrlID", kXp},
    {"user32.dll", "GetFocus", kXp},
    {"user32.dll", "GetKeyState", kXp},
    {"user32.dll", "GetMessageW", kXp},
    {"user32.dll", "GetSystemMetrics", kXp},
    {"user32.dll", "GetWindowLongW", kXp},
    {"user32.dll", "GetWindowRect", kXp},
    {"user32.dll", "GetWindowTextLengthW", kXp},
    {"user32.dll", "GetWindowTextW", kXp},
    {"user32.dll", "IsChild", kXp},
    {"user32.dll", "IsDialogMessageW", kXp},
    {"user32.dll", "IsIconic", kXp},
    {"user32.dll", "IsWindow", kXp},
    {"user32.dll", "IsWindowEnabled", kXp},
    {"user32.dll", "IsWindowVisible", kXp},
    {"user32.dll", "LoadCursorW", kXp},
    {"user32.dll", "LoadImageW", kXp},
    {"user32.dll", "MessageBoxW", kXp},
    {"user32.dll", "MonitorFromWindow", kXp},
    {"user32.dll", "PostQuitMessage", kXp},
    {"user32.dll", "RegisterClassExW", kXp},
    {"user32.dll", "ReleaseDC", kXp},
    {"user32.dll", "SendMessageW", kXp},
    {"user32.dll", "SetFocus", kXp},
    {"user32.dll", "SetWindowLongW", kXp},
    {"user32.dll", "SetWindowPos", kXp},
    {"user32.dll", "SetWindowTextW", kXp},
    {"user32.dll", "ShowWindow", kXp},
    {"user32.dll", "TranslateMessage", kXp},
    {"user32.dll", "UpdateWindow", kXp},
    {"gdi32.dll", "CreateFontIndirectW", kXp},
    {"gdi32.dll", "DeleteObject", kXp},
    {"gdi32.dll", "GetDeviceCaps", kXp},
    {"gdi32.dll", "SelectObject", kXp},
    {"msvcrt.dll", "__p__commode", kXp},
    {"msvcrt.dll", "__p__fmode", kXp},
    {"msvcrt.dll", "__p__wcmdln", kXp},
    {"msvcrt.dll", "__set_app_type", kXp},
    {"msvcrt.dll", "__setusermatherr", kXp},
    {"msvcrt.dll", "__wgetmainargs", kXp},
    {"msvcrt.dll", "__winitenv", kXp},
    {"msvcrt.dll", "_amsg_exit", kXp},
    {"msvcrt.dll", "_beginthreadex", kXp},
    {"msvcrt.dll", "_cexit", kXp},
    {"msvcrt.dll", "_close", kXp},
    {"msvcrt.dll", "_endthreadex", kXp},
    {"msvcrt.dll", "_errno", kXp},
    {"msvcrt.dll", "_initterm", kXp},
    {"msvcrt.dll", "_iob", kXp},
    {"msvcrt.dll", "_onexit", kXp},
    {"msvcrt.dll", "_read", kXp},
    {"msvcrt.dll", "_setjmp3", kXp},
    {"msvcrt.dll", "_strdup", kXp},
    {"msvcrt.dll", "_ultoa", kXp},
    {"msvcrt.dll", "abort", kXp},
    {"msvcrt.dll", "calloc", kXp},
    {"msvcrt.dll", "exit", kXp},
    {"msvcrt.dll", "fprintf", kXp},
    {"msvcrt.dll", "free", kXp},
    {"msvcrt.dll", "fwrite", kXp},
    {"msvcrt.dll", "longjmp", kXp},
    {"msvcrt.dll", "malloc", kXp},
    {"msvcrt.dll", "memchr", kXp},
    {"msvcrt.dll", "memcmp", kXp},
    {"msvcrt.dll", "memcpy", kXp},
    {"msvcrt.dll", "memmove", kXp},
    {"msvcrt.dll", "memset", kXp},
    {"msvcrt.dll", "printf", kXp},
    {"msvcrt.dll", "realloc", kXp},
    {"msvcrt.dll", "signal", kXp},
    {"msvcrt.dll", "strcmp", kXp},
    {"msvcrt.dll", "strlen", kXp},
    {"msvcrt.dll", "strncmp", kXp},
    {"msvcrt.dll", "vfprintf", kXp},
    {"msvcrt.dll", "wcslen", kXp},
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

TEST_F(Imports, ExactlyTheFourSystemDlls) {
  std::set<std::string> names;
  for (const TImportedDll& dll : Dlls) {
    SCOPED_TRACE(dll.Name);
    EXPECT_TRUE(names.insert(Lower(dll.Name)).second) << "listed twice";
    EXPECT_FALSE(dll.Functions.empty());
  }
  EXPECT_EQ(kDlls, names);
}

TEST_F(Imports, ImportsAreReviewed) {
  std::map<std::pair<std::string, std::string>, TRelease> since;
  for (const TAllowed& a : kAllowed) since.emplace(std::make_pair(a.dll, a.function), a.since);
  for (const TImportedDll& dll : Dlls) {
    for (const std::string& function : dll.Functions) {
      const auto found = since.find({Lower(dll.Name), function});
      if (found == since.end()) {
        ADD_FAILURE() << function << " from " << dll.Name
                      << " is not on the reviewed list: check that Windows 7 SP1 has it (else resolve it at run "
                         "time) and add it";
      } else {
        EXPECT_LE(found->second, TRelease::Windows7)
            << function << " from " << dll.Name
            << " needs a later Windows than 7 SP1: resolve it at run time with GetProcAddress";
      }
    }
  }
}

}  // namespace
