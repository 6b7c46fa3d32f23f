// The same window as Varnel's, written straight against the Windows API: no
// form layer, no layout resource, no icon or version block. It is the floor
// that the benchmark compares Varnel with, so it does only what the window
// itself needs: scale to the DPI, create four controls, name the renamed
// program, and run a message loop that handles Tab, Enter and Esc. The shell
// is loaded at the first Start, as a program that wants to start fast would
// load it: an import would be mapped, with its dependencies, before any code
// runs.
#include <windows.h>

#include <cwchar>
#include <string>

#include "unique_handle.h"

namespace {

struct TFontTraits {
  using type = HFONT;
  static HFONT Invalid() noexcept { return nullptr; }
  static void Close(HFONT h) noexcept { ::DeleteObject(h); }
};
using TFontHandle = TUnique<TFontTraits>;

constexpr int KDesignDpi = 96;
constexpr int KClientWidth = 626;
constexpr int KClientHeight = 89;
constexpr int KFontHeight = -12;
constexpr int KStartId = 100;
constexpr DWORD KFrameStyle = WS_OVERLAPPEDWINDOW;

struct TChildDesign {
  const wchar_t* ClassName;
  int Id;
  DWORD Style;
  DWORD ExStyle;
  int Left, Top, Width, Height;
};

// Child HWNDs are not owned here: the main window destroys them with itself.
struct TBaselineWindow {
  HWND Handle = nullptr;
  HWND Edit = nullptr;
  HWND Start = nullptr;
  std::wstring ExeRenamed;
  TFontHandle Font;
};

TBaselineWindow GWindow;

// GetDpiForWindow needs Windows 10 1607; looked up at run time so that the
// baseline loads wherever Varnel loads.
using TGetDpiForWindow = UINT(WINAPI*)(HWND);
using TAdjustWindowRectExForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

template <typename TFunction>
TFunction UserProc(const char* name) {
  // Through void(*)(), which -Wcast-function-type accepts as the generic type.
  const FARPROC proc = ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<TFunction>(reinterpret_cast<void (*)()>(proc));
}

int WindowDpi(HWND window) {
  if (const auto getDpi = UserProc<TGetDpiForWindow>("GetDpiForWindow")) {
    return static_cast<int>(getDpi(window));
  }
  const HDC dc = ::GetDC(window);
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(window, dc);
  return dpi;
}

SIZE FrameSize(int dpi) {
  RECT rect{0, 0, ::MulDiv(KClientWidth, dpi, KDesignDpi), ::MulDiv(KClientHeight, dpi, KDesignDpi)};
  if (const auto adjust = UserProc<TAdjustWindowRectExForDpi>("AdjustWindowRectExForDpi")) {
    adjust(&rect, KFrameStyle, FALSE, 0, static_cast<UINT>(dpi));
  } else {
    ::AdjustWindowRectEx(&rect, KFrameStyle, FALSE, 0);
  }
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

std::wstring OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The renamed program lies beside this one, with "-Renamed" before the extension.
std::wstring RenamedPath(const std::wstring& own) {
  const std::size_t nameStart = own.find_last_of(L"\\:") + 1;
  std::size_t dot = own.find_last_of(L'.');
  if (dot == std::wstring::npos || dot < nameStart) dot = own.size();
  return own.substr(0, dot) + L"-Renamed" + own.substr(dot);
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int TextWidth(HWND window, HFONT font, const wchar_t* text) {
  const HDC dc = ::GetDC(window);
  const HGDIOBJ previous = ::SelectObject(dc, font);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &extent);
  ::SelectObject(dc, previous);
  ::ReleaseDC(window, dc);
  return extent.cx;
}

void CreateChildren(TBaselineWindow& window) {
  const int dpi = WindowDpi(window.Handle);
  const SIZE frame = FrameSize(dpi);
  ::SetWindowPos(window.Handle, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  window.ExeRenamed = RenamedPath(OwnPath());
  const bool exists = FileExists(window.ExeRenamed);
  const std::wstring startCaption =
      L"Start " + window.ExeRenamed.substr(window.ExeRenamed.find_last_of(L"\\:") + 1);

  const DWORD child = WS_CHILD | WS_VISIBLE;
  const TChildDesign designs[] = {
      {L"STATIC", 0xFFFF, child | SS_LEFT, 0, 8, 8, 200, 15},
      {L"EDIT", 0xFFFE, child | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 8, 24, 609, 23},
      {L"BUTTON", KStartId, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 8, 56, 529, 25},
      {L"BUTTON", IDCANCEL, child | WS_TABSTOP | (exists ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON), 0, 544, 56, 75, 25},
  };
  const wchar_t* texts[] = {L"Commandline passed to this program", ::GetCommandLineW(), startCaption.c_str(), L"Exit"};

  window.Font.Reset(::CreateFontW(::MulDiv(KFontHeight, dpi, KDesignDpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                  DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, L"Segoe UI"));
  // Varnel's label sizes itself to its caption, so the baseline measures it too.
  const int labelWidth = TextWidth(window.Handle, window.Font.Get(), texts[0]);
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  HWND created[4] = {};
  for (std::size_t i = 0; i < 4; ++i) {
    const TChildDesign& d = designs[i];
    const int width = i == 0 ? labelWidth : ::MulDiv(d.Width, dpi, KDesignDpi);
    created[i] = ::CreateWindowExW(d.ExStyle, d.ClassName, texts[i], d.Style, ::MulDiv(d.Left, dpi, KDesignDpi),
                                   ::MulDiv(d.Top, dpi, KDesignDpi), width,
                                   ::MulDiv(d.Height, dpi, KDesignDpi), window.Handle,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(d.Id)), instance, nullptr);
    ::SendMessageW(created[i], WM_SETFONT, reinterpret_cast<WPARAM>(window.Font.Get()), FALSE);
  }
  window.Edit = created[1];
  window.Start = created[2];
  ::EnableWindow(window.Start, exists ? TRUE : FALSE);
}

using TShellExecuteW = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

// Looked up once; later presses reuse it. A full path keeps the search out of
// the folder the exe lies in.
TShellExecuteW ShellExecuteProc() {
  static const TShellExecuteW proc = [] {
    wchar_t folder[MAX_PATH + 1];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return TShellExecuteW{};
    const std::wstring path = std::wstring(folder, length) + L"\\shell32.dll";
    const HMODULE shell32 = ::LoadLibraryW(path.c_str());
    if (!shell32) return TShellExecuteW{};
    const FARPROC found = ::GetProcAddress(shell32, "ShellExecuteW");
    return reinterpret_cast<TShellExecuteW>(reinterpret_cast<void (*)()>(found));
  }();
  return proc;
}

void LaunchRenamed(const TBaselineWindow& window) {
  const TShellExecuteW shellExecute = ShellExecuteProc();
  if (!shellExecute) return;
  const int length = ::GetWindowTextLengthW(window.Edit);
  std::wstring parameters(static_cast<std::size_t>(length) + 1, L'\0');
  ::GetWindowTextW(window.Edit, parameters.data(), length + 1);
  parameters.resize(static_cast<std::size_t>(length));
  shellExecute(window.Handle, nullptr, window.ExeRenamed.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

LRESULT CALLBACK WindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      GWindow.Handle = handle;
      CreateChildren(GWindow);
      return 0;
    case DM_GETDEFID: {
      const WORD id = ::IsWindowEnabled(GWindow.Start) ? KStartId : IDCANCEL;
      return MAKELONG(id, DC_HASDEFID);
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == KStartId) LaunchRenamed(GWindow);
        if (LOWORD(wParam) == IDCANCEL) ::DestroyWindow(handle);
      }
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(handle, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = L"TBaselineWindow";
  if (!::RegisterClassExW(&windowClass)) return 1;

  const HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"Varnel", KFrameStyle, CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                                        nullptr);
  if (!window) return 1;
  ::ShowWindow(window, show);
  ::SetFocus(GWindow.Edit);
  ::SendMessageW(GWindow.Edit, EM_SETSEL, 0, -1);

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!::IsDialogMessageW(window, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  return 0;
}
