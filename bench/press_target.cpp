// The program that Start launches while `make bench` times a press: the
// probe places it beside each program under test as Tool-Renamed.exe. Its
// entry point is the image's own, with no C runtime before it, so its first
// instruction reads the counter (the same in every process), writes the
// stamp into the block the probe named in VARNEL_BENCH_PRESS, signals the
// probe's event of the same name with "-started" after it, and ends.
#include <windows.h>

namespace {

constexpr DWORD KNameRoom = 96;

// Appends a zero-terminated text; false when it would not fit.
bool Append(wchar_t* to, DWORD& length, const wchar_t* text) {
  for (; *text != L'\0'; ++text) {
    if (length + 1 >= KNameRoom) return false;
    to[length++] = *text;
  }
  to[length] = L'\0';
  return true;
}

void Report(LONGLONG stamp) {
  wchar_t name[KNameRoom];
  DWORD length = ::GetEnvironmentVariableW(L"VARNEL_BENCH_PRESS", name, KNameRoom);
  if (length == 0 || length >= KNameRoom) return;
  if (const HANDLE block = ::OpenFileMappingW(FILE_MAP_WRITE, FALSE, name)) {
    if (void* view = ::MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, sizeof stamp)) {
      *static_cast<volatile LONGLONG*>(view) = stamp;
      ::UnmapViewOfFile(view);
    }
    ::CloseHandle(block);
  }
  if (!Append(name, length, L"-started")) return;
  if (const HANDLE started = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, name)) {
    ::SetEvent(started);
    ::CloseHandle(started);
  }
}

}  // namespace

extern "C" void WINAPI PressTargetEntry() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  Report(now.QuadPart);
  ::ExitProcess(0);
}
