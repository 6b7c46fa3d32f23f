// Stands in for "the renamed program" in the demo: its window shows the raw
// command line it received and the directory it runs in. Esc or the close box
// ends it.
#include <windows.h>

#include <string>

namespace {

constexpr wchar_t kClassName[] = L"TVarnelDemoTarget";
constexpr int kMargin = 8;

HWND gText = nullptr;  // child of the main window, which destroys it

std::wstring CurrentDirectory() {
  std::wstring dir(32768, L'\0');
  const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(dir.size()), dir.data());
  dir.resize(n < dir.size() ? n : 0);
  return dir;
}

std::wstring Report() {
  return std::wstring(L"Command line received (GetCommandLineW):\r\n") + ::GetCommandLineW() +
         L"\r\n\r\nCurrent directory:\r\n" + CurrentDirectory() + L"\r\n\r\nEsc closes this window.";
}

LRESULT CALLBACK WindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: {
      gText = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", Report().c_str(),
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0,
                                0, 0, w, nullptr, reinterpret_cast<CREATESTRUCTW*>(lp)->hInstance, nullptr);
      // The stock font needs no cleanup.
      ::SendMessageW(gText, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
      return 0;
    }
    case WM_SIZE:
      ::MoveWindow(gText, kMargin, kMargin, LOWORD(lp) - 2 * kMargin, HIWORD(lp) - 2 * kMargin, TRUE);
      return 0;
    case WM_SETFOCUS: ::SetFocus(gText); return 0;
    case WM_DESTROY: ::PostQuitMessage(0); return 0;
    default: return ::DefWindowProcW(w, msg, wp, lp);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  if (!::RegisterClassW(&wc)) return 1;
  const HWND w = ::CreateWindowExW(0, kClassName, L"Varnel demo target", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                   CW_USEDEFAULT, 640, 220, nullptr, nullptr, instance, nullptr);
  if (!w) return 1;
  ::ShowWindow(w, show);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // The read-only edit would swallow Esc, so the loop looks first.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      ::DestroyWindow(w);
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}
