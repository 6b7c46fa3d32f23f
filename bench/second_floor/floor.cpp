// floor.cpp - a plain-Win32 floor for Varnel's start-up benchmark.
//
// The smallest honest plain-Win32 program that shows the same window as
// Varnel: caption "Varnel", client area 626x89 (design pixels at 96 DPI,
// scaled to the system DPI), a static label, a single-line edit holding the
// command line less the program's own name, a default push button
// "Start <own name>-Renamed.<ext>" (enabled only when that file exists) and
// an "Exit" push button, all in Segoe UI with a 12-pixel character height,
// anchored like Varnel's form, and a message loop that runs
// IsDialogMessage so that Tab, Enter and Esc work.
//
// Deliberately left out, because they are the least the window costs and
// not more: no framework, no C++ runtime features (no iostreams, no
// exceptions thrown, no RTTI used) and no version block. Its resources are
// the embedded manifest (floor.manifest) and the same icon as the exe
// under test, loaded the same way, as Varnel carries it.
// shell32 is loaded only when Start is pressed, never at start-up.
//
// Build: see README.md beside this file.
//
// This copy (bench/second_floor/floor.cpp) differs from the one in
// ../shared/floor in the three things the window needs and that one lacks:
// the field gets its text after it was made, empty, in its font, as Varnel's
// layout makes it and its constructor fills it; the target is named from the
// own path's long form; and COM is initialised before the first
// ShellExecuteW. docs/performance.md says why. It is laid
// out in the tree's format (.clang-format), which moved some lines.

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>
#include <objbase.h>

namespace {

enum { kIdEdit = 100, kIdStart = IDOK, kIdExit = IDCANCEL };

HWND g_label, g_edit, g_start, g_exit;
int g_dpi = 96;
wchar_t g_renamed[MAX_PATH + 16];  // full path of <own name>-Renamed.<ext>

int Px(int design) { return MulDiv(design, g_dpi, 96); }

// Lays the controls out for a client area of width w (device pixels):
// label, field and Start keep their left edge, field and Start stretch with
// the right edge, Exit keeps its distance from the right edge.
void Layout(int w) {
  const int right = w - Px(626);  // offset of the right edge from design
  // The form's label is 200 wide and sizes itself to its caption; 609
  // leaves room for the caption in any font that stands in for Segoe UI.
  MoveWindow(g_label, Px(8), Px(8), Px(609), Px(15), TRUE);
  MoveWindow(g_edit, Px(8), Px(24), Px(609) + right, Px(23), TRUE);
  MoveWindow(g_start, Px(8), Px(56), Px(529) + right, Px(25), TRUE);
  MoveWindow(g_exit, Px(544) + right, Px(56), Px(75), Px(25), TRUE);
}

void Launch(HWND owner) {
  typedef HINSTANCE(WINAPI * ShellExecuteWFn)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
  // ShellExecuteW's page asks for COM first, as the shell may hand the call
  // to an extension that COM activates; once per thread, as Varnel does.
  static bool com = false;
  if (!com) {
    com = true;
    typedef HRESULT(WINAPI * CoInitializeExFn)(LPVOID, DWORD);
    if (HMODULE ole = LoadLibraryW(L"ole32.dll")) {
      CoInitializeExFn init = reinterpret_cast<CoInitializeExFn>(
          reinterpret_cast<void*>(GetProcAddress(ole, "CoInitializeEx")));
      if (init) init(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    }
  }
  // shell32 stays loaded for the life of the process (the tree's cppcheck
  // reads that as a leak; the code is the original's).
  HMODULE shell = LoadLibraryW(L"shell32.dll");
  if (!shell) return;
  ShellExecuteWFn fn = reinterpret_cast<ShellExecuteWFn>(
      reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteW")));
  // cppcheck-suppress resourceLeak
  if (!fn) return;
  int len = GetWindowTextLengthW(g_edit);
  HANDLE heap = GetProcessHeap();
  wchar_t* params = static_cast<wchar_t*>(HeapAlloc(heap, 0, (static_cast<SIZE_T>(len) + 1) * sizeof(wchar_t)));
  // cppcheck-suppress resourceLeak
  if (!params) return;
  GetWindowTextW(g_edit, params, len + 1);
  fn(owner, nullptr, g_renamed, params, nullptr, SW_SHOWNORMAL);
  HeapFree(heap, 0, params);
  // cppcheck-suppress resourceLeak
}

LRESULT CALLBACK WndProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      if (g_exit) Layout(LOWORD(lp));
      return 0;
    case DM_GETDEFID:  // IsDialogMessage asks which button Enter clicks
      return MAKELRESULT(IsWindowEnabled(g_start) ? kIdStart : kIdExit, DC_HASDEFID);
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED) {
        if (LOWORD(wp) == kIdStart && IsWindowEnabled(g_start)) {
          Launch(w);
          return 0;
        }
        if (LOWORD(wp) == kIdExit) {
          SendMessageW(w, WM_CLOSE, 0, 0);
          return 0;
        }
      }
      break;
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The command line less the program's own name: skips the first token
// (quoted or not), then trims blanks at both ends.
void ParamText(const wchar_t* cmd, wchar_t* out, size_t cap) {
  const wchar_t* p = cmd;
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"') ++p;
    if (*p) ++p;
  } else {
    while (*p && !IsBlank(*p)) ++p;
  }
  while (IsBlank(*p)) ++p;
  size_t n = 0;
  while (p[n]) ++n;
  while (n && IsBlank(p[n - 1])) --n;
  if (n >= cap) n = cap - 1;
  for (size_t i = 0; i < n; ++i) out[i] = p[i];
  out[n] = 0;
}

HWND Child(HWND parent, DWORD ex, const wchar_t* cls, const wchar_t* text, DWORD style, int id, HFONT font) {
  HWND h = CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return h;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int show) {
  HDC screen = GetDC(nullptr);
  g_dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);

  // Own path, the renamed target beside it, and whether that exists.
  wchar_t own[MAX_PATH];
  DWORD ownLen = GetModuleFileNameW(nullptr, own, MAX_PATH);
  // The target is named from the own path's long form, as the window's must
  // be: a caller may start the program by its 8.3 path, which is then reported.
  wchar_t longOwn[MAX_PATH];
  // cppcheck-suppress uninitvar ; GetModuleFileNameW filled it
  const DWORD longLen = GetLongPathNameW(own, longOwn, MAX_PATH);
  if (longLen > 0 && longLen < MAX_PATH) {
    for (DWORD i = 0; i <= longLen; ++i) own[i] = longOwn[i];
    ownLen = longLen;
  }
  DWORD nameAt = 0, dotAt = ownLen;
  for (DWORD i = 0; i < ownLen; ++i)
    // cppcheck-suppress uninitvar ; GetModuleFileNameW filled it
    if (own[i] == L'\\' || own[i] == L':') nameAt = i + 1;
  for (DWORD i = nameAt; i < ownLen; ++i)
    if (own[i] == L'.') dotAt = i;
  DWORD k = 0;
  for (DWORD i = 0; i < dotAt; ++i) g_renamed[k++] = own[i];
  for (const wchar_t* s = L"-Renamed"; *s; ++s) g_renamed[k++] = *s;
  for (DWORD i = dotAt; i < ownLen; ++i) g_renamed[k++] = own[i];
  g_renamed[k] = 0;
  const bool exists = GetFileAttributesW(g_renamed) != INVALID_FILE_ATTRIBUTES;
  wchar_t caption[MAX_PATH + 32] = L"Start ";
  // cppcheck-suppress lstrcatWCalled ; the name fits: g_renamed is shorter than caption's room
  lstrcatW(caption, g_renamed + nameAt);

  static wchar_t params[32768];
  ParamText(GetCommandLineW(), params, 32768);

  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WndProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The same two loads as Varnel's, for the class's large and small icon.
  wc.hIcon = static_cast<HICON>(
      LoadImageW(inst, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
  wc.hIconSm = static_cast<HICON>(LoadImageW(inst, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"VarnelFloor";
  RegisterClassExW(&wc);

  RECT r = {0, 0, Px(626), Px(89)};
  AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND main = CreateWindowExW(0, wc.lpszClassName, L"Varnel", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, inst, nullptr);

  HFONT font = CreateFontW(-Px(12), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI");
  g_label = Child(main, 0, L"STATIC", L"Commandline passed to this program", SS_LEFT, -1, font);
  g_edit = Child(main, WS_EX_CLIENTEDGE, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, kIdEdit, font);
  g_start = Child(main, 0, L"BUTTON", caption, WS_TABSTOP | BS_DEFPUSHBUTTON, kIdStart, font);
  g_exit = Child(main, 0, L"BUTTON", L"Exit", WS_TABSTOP | (exists ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON), kIdExit, font);
  EnableWindow(g_start, exists);
  GetClientRect(main, &r);
  Layout(r.right);
  // Varnel's field exists, empty, in its font and at its place before its
  // constructor gives it the text.
  SetWindowTextW(g_edit, params);

  ShowWindow(main, show);
  UpdateWindow(main);
  SetFocus(g_edit);
  SendMessageW(g_edit, EM_SETSEL, 0, -1);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(main, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  DeleteObject(font);
  return 0;
}
