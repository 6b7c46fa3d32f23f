// What the demo script needs from inside Wine:
//   start <exe> <parameters>  start <exe> with the raw command line
//                             "<exe>" <parameters>, in the current directory,
//                             and return at once
//   wait <class>              wait up to 10 s for a visible window of that class
//   enter <class>             bring that window to the front and press Enter
//   close <class>             ask that window to close
// Exit code 0 on success, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <string>

#include "unique_handle.h"

namespace {

HWND FindVisible(const wchar_t* className) {
  const HWND w = ::FindWindowW(className, nullptr);
  return w && ::IsWindowVisible(w) ? w : nullptr;
}

HWND WaitFor(const wchar_t* className) {
  for (int i = 0; i < 500; ++i) {
    if (const HWND w = FindVisible(className)) return w;
    ::Sleep(20);
  }
  return nullptr;
}

int Start(const std::wstring& exe, const std::wstring& params) {
  std::wstring commandLine = L"\"" + exe + L"\" " + params;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::fwprintf(stderr, L"cannot start %ls (error %lu)\n", exe.c_str(), ::GetLastError());
    return 1;
  }
  const THandle process(pi.hProcess), thread(pi.hThread);
  ::WaitForInputIdle(process.Get(), 10000);
  return 0;
}

int PressEnter(const wchar_t* className) {
  const HWND w = WaitFor(className);
  if (!w) return 1;
  for (int i = 0; i < 500 && ::GetForegroundWindow() != w; ++i) {
    ::SetForegroundWindow(w);
    ::Sleep(20);
  }
  if (::GetForegroundWindow() != w) return 1;
  INPUT keys[2] = {};
  for (INPUT& k : keys) {
    k.type = INPUT_KEYBOARD;
    k.ki.wVk = VK_RETURN;
  }
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  return ::SendInput(2, keys, sizeof(INPUT)) == 2 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wstring(argv[1]) == L"start") return Start(argv[2], argv[3]);
  if (argc == 3 && std::wstring(argv[1]) == L"wait") return WaitFor(argv[2]) ? 0 : 1;
  if (argc == 3 && std::wstring(argv[1]) == L"enter") return PressEnter(argv[2]);
  if (argc == 3 && std::wstring(argv[1]) == L"close") {
    const HWND w = FindVisible(argv[2]);
    return w && ::PostMessageW(w, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  std::fwprintf(stderr, L"usage: start <exe> <parameters> | wait <class> | enter <class> | close <class>\n");
  return 1;
}
