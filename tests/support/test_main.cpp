// The entry point of every test program: GoogleTest runs on a thread of its
// own, and the process exits only once GoogleTest's threads have ended by
// themselves.
//
// On Windows, GoogleTest keeps its thread-locals (SCOPED_TRACE's stack, the
// reporter of results) with one extra thread for each thread that has any,
// which waits for that thread to end. For the main thread that extra thread
// is still waiting when the process exits, and Wine 8 now and then crashes
// with SIGSEGV while it kills such a thread at process exit: after every test
// has passed, and the more often the busier the machine. Ending it from
// outside only narrows that window, as Wine counts a killed thread gone
// before it has stopped. Run on a thread that ends, GoogleTest's extra thread
// wakes, returns and ends by itself, and the exit has nothing left to kill.
#include <windows.h>
#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>

#include "unique_handle.h"

namespace {

struct TRun {
  int argc;
  char** argv;
  int result = 1;
};

DWORD WINAPI RunTests(void* param) {
  TRun& run = *static_cast<TRun*>(param);
  testing::InitGoogleTest(&run.argc, run.argv);
  run.result = RUN_ALL_TESTS();
  return 0;
}

using TNtQueryInformationThread = LONG(WINAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
constexpr int kThreadQuerySetWin32StartAddress = 9;

// Whether the thread began in this program's own image, where only
// GoogleTest and this file start threads. Threads that the system or a DLL
// started are theirs to end.
bool StartedInThisImage(HANDLE thread, TNtQueryInformationThread query) {
  void* start = nullptr;
  if (!query || query(thread, kThreadQuerySetWin32StartAddress, &start, sizeof start, nullptr) != 0) return false;
  HMODULE owner = nullptr;
  return ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(start), &owner) &&
         owner == ::GetModuleHandleW(nullptr);
}

// Each of them ends once the thread it watches has ended, which all have.
void AwaitThreadsStartedHere() {
  const auto query = reinterpret_cast<TNtQueryInformationThread>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
  const TFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Thread32First(snapshot.Get(), &entry); more; more = ::Thread32Next(snapshot.Get(), &entry)) {
    if (entry.th32OwnerProcessID != ::GetCurrentProcessId() || entry.th32ThreadID == ::GetCurrentThreadId()) continue;
    const THandle thread(::OpenThread(THREAD_QUERY_INFORMATION | SYNCHRONIZE, FALSE, entry.th32ThreadID));
    if (thread && StartedInThisImage(thread.Get(), query)) ::WaitForSingleObject(thread.Get(), INFINITE);
  }
}

// A test that never ends would hold a run of the kit on Windows for good,
// where nothing like CTest's timeout watches it. With
// VARNEL_TEST_TIME_LIMIT set to a number of seconds, a program still
// running after that long says so and ends as a failure.
DWORD TimeLimit() {
  wchar_t value[16];
  const DWORD length = ::GetEnvironmentVariableW(L"VARNEL_TEST_TIME_LIMIT", value, 16);
  if (length == 0 || length >= 16) return INFINITE;
  wchar_t* end = nullptr;
  const unsigned long seconds = std::wcstoul(value, &end, 10);
  if (end == value || *end != L'\0' || seconds == 0 || seconds > 86400) return INFINITE;
  return static_cast<DWORD>(seconds * 1000);
}

// timeout(1)'s code for a command it ended.
constexpr UINT kTimedOut = 124;

}  // namespace

int main(int argc, char** argv) {
  TRun run{argc, argv};
  const THandle tests(::CreateThread(nullptr, 0, &RunTests, &run, 0, nullptr));
  if (!tests) {
    RunTests(&run);
    return run.result;
  }
  const DWORD limit = TimeLimit();
  if (::WaitForSingleObject(tests.Get(), limit) == WAIT_TIMEOUT) {
    std::fprintf(stderr, "still running after VARNEL_TEST_TIME_LIMIT, %lu s: ended as a failure\n",
                 static_cast<unsigned long>(limit / 1000));
    std::fflush(stderr);
    // Not ExitProcess: the test's thread may hold a lock that exit's
    // clean-up waits for.
    ::TerminateProcess(::GetCurrentProcess(), kTimedOut);
  }
  AwaitThreadsStartedHere();
  return run.result;
}
