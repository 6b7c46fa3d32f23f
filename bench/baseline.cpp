// The same window as Varnel's, written straight against the Windows API: no
// form layer, no layout resource, no version block, and no C++ runtime. It is
// the floor that the benchmark compares Varnel with, so it does only what the
// window itself needs: load the icon, scale to the DPI, create four controls,
// name the renamed program, and run a message loop that handles Tab, Enter
// and Esc. The shell and COM are loaded at the first Start, as a program that
// wants to start fast would load them: an import would be mapped, with its
// dependencies, before any code runs.
//
// Nothing here may pull in libstdc++: no std::wstring, no containers, no
// exceptions, no thread-safe statics. The target is linked by the C driver,
// which does not name libstdc++ at all, so a slip fails at link time instead
// of quietly raising the floor. Text lives in blocks from the process heap.
#include <windows.h>
#include <objbase.h>

#include <cstddef>

#include "unique_handle.h"

namespace {

struct TFontTraits {
  using type = HFONT;
  static HFONT Invalid() noexcept { return nullptr; }
  static void Close(HFONT h) noexcept { ::DeleteObject(h); }
};
using TFontHandle = TUnique<TFontTraits>;

// A zero-terminated text in a block of the process heap.
struct TTextTraits {
  using type = wchar_t*;
  static wchar_t* Invalid() noexcept { return nullptr; }
  static void Close(wchar_t* text) noexcept { ::HeapFree(::GetProcessHeap(), 0, text); }
};
using TText = TUnique<TTextTraits>;

// Room for length characters and the terminator. Windows' paths and an edit
// control's text stay far below the cap, which keeps the size from wrapping.
constexpr std::size_t KTextCap = 1u << 24;
TText NewText(std::size_t length) {
  if (length >= KTextCap) return TText();
  return TText(static_cast<wchar_t*>(::HeapAlloc(::GetProcessHeap(), 0, (length + 1) * sizeof(wchar_t))));
}

// Copies count characters and returns the end of the copy.
wchar_t* Put(wchar_t* to, const wchar_t* from, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
  return to + count;
}

std::size_t Length(const wchar_t* text) {
  std::size_t length = 0;
  while (text[length] != L'\0') ++length;
  return length;
}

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
  TText ExeRenamed;
  TFontHandle Font;
};

TBaselineWindow GWindow;

// GetDpiForWindow needs Windows 10 1607; looked up at run time so that the
// baseline loads wherever Varnel loads.
using TGetDpiForWindow = UINT(WINAPI*)(HWND);
using TAdjustWindowRectExForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

template <typename TFunction>
TFunction ProcFrom(HMODULE module, const char* name) {
  // Through void(*)(), which -Wcast-function-type accepts as the generic type.
  const FARPROC proc = ::GetProcAddress(module, name);
  return reinterpret_cast<TFunction>(reinterpret_cast<void (*)()>(proc));
}

template <typename TFunction>
TFunction UserProc(const char* name) {
  return ProcFrom<TFunction>(::GetModuleHandleW(L"user32.dll"), name);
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

// The exe's own path, in a block that grows until the path fits.
TText OwnPath(std::size_t& length) {
  for (std::size_t room = MAX_PATH;; room *= 2) {
    TText path = NewText(room);
    if (!path) return path;
    const DWORD got = ::GetModuleFileNameW(nullptr, path.Get(), static_cast<DWORD>(room));
    if (got == 0) return TText();
    if (got < room) {
      length = got;
      return path;
    }
  }
}

// Where the file name starts: after the last backslash or drive colon.
std::size_t NameStart(const wchar_t* path, std::size_t length) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (path[i] == L'\\' || path[i] == L':') start = i + 1;
  }
  return start;
}

// The renamed program lies beside this one, with "-Renamed" before the extension.
TText RenamedPath(const wchar_t* own, std::size_t length) {
  const std::size_t nameStart = NameStart(own, length);
  std::size_t dot = length;
  for (std::size_t i = nameStart; i < length; ++i) {
    if (own[i] == L'.') dot = i;
  }
  static constexpr wchar_t KInsert[] = L"-Renamed";
  constexpr std::size_t KInsertLength = sizeof KInsert / sizeof KInsert[0] - 1;
  TText renamed = NewText(length + KInsertLength);
  if (!renamed) return renamed;
  wchar_t* end = Put(renamed.Get(), own, dot);
  end = Put(end, KInsert, KInsertLength);
  end = Put(end, own + dot, length - dot);
  *end = L'\0';
  return renamed;
}

// "Start " and the renamed program's file name.
TText StartCaption(const wchar_t* renamed) {
  static constexpr wchar_t KPrefix[] = L"Start ";
  constexpr std::size_t KPrefixLength = sizeof KPrefix / sizeof KPrefix[0] - 1;
  const std::size_t length = Length(renamed);
  const wchar_t* name = renamed + NameStart(renamed, length);
  const std::size_t nameLength = Length(name);
  TText caption = NewText(KPrefixLength + nameLength);
  if (!caption) return caption;
  *Put(Put(caption.Get(), KPrefix, KPrefixLength), name, nameLength) = L'\0';
  return caption;
}

// The own path's long form, which names the target as Varnel's must be
// named: a caller may start the program by its 8.3 path, which is then what
// GetModuleFileNameW reports. The path as reported where there is none.
TText LongPath(TText own, std::size_t& length) {
  if (!own) return own;
  const std::size_t room = (length < MAX_PATH ? MAX_PATH : length) + 1;
  TText path = NewText(room);
  if (!path) return own;
  const DWORD got = ::GetLongPathNameW(own.Get(), path.Get(), static_cast<DWORD>(room));
  if (got == 0 || got >= room) return own;
  length = got;
  return path;
}

bool FileExists(const wchar_t* path) {
  const DWORD attributes = ::GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int TextWidth(HWND window, HFONT font, const wchar_t* text) {
  const HDC dc = ::GetDC(window);
  const HGDIOBJ previous = ::SelectObject(dc, font);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text, static_cast<int>(Length(text)), &extent);
  ::SelectObject(dc, previous);
  ::ReleaseDC(window, dc);
  return extent.cx;
}

// The command line less the program's own name, as Varnel's field shows it:
// the first token (quoted or not) and the blanks after it are skipped. The
// whole command line, path and all, would give the field several times the
// text to lay out and paint that Varnel's field has.
const wchar_t* Arguments(const wchar_t* commandLine) {
  const wchar_t* at = commandLine;
  if (*at == L'"') {
    ++at;
    while (*at != L'\0' && *at != L'"') ++at;
    if (*at == L'"') ++at;
  } else {
    while (*at != L'\0' && *at != L' ' && *at != L'\t') ++at;
  }
  while (*at == L' ' || *at == L'\t') ++at;
  return at;
}

bool CreateChildren(TBaselineWindow& window) {
  const int dpi = WindowDpi(window.Handle);
  const SIZE frame = FrameSize(dpi);
  ::SetWindowPos(window.Handle, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  std::size_t ownLength = 0;
  const TText own = LongPath(OwnPath(ownLength), ownLength);
  if (!own) return false;
  window.ExeRenamed = RenamedPath(own.Get(), ownLength);
  if (!window.ExeRenamed) return false;
  const bool exists = FileExists(window.ExeRenamed.Get());
  const TText startCaption = StartCaption(window.ExeRenamed.Get());
  if (!startCaption) return false;

  const DWORD child = WS_CHILD | WS_VISIBLE;
  const TChildDesign designs[] = {
      {L"STATIC", 0xFFFF, child | SS_LEFT, 0, 8, 8, 200, 15},
      {L"EDIT", 0xFFFE, child | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 8, 24, 609, 23},
      {L"BUTTON", KStartId, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 8, 56, 529, 25},
      {L"BUTTON", IDCANCEL, child | WS_TABSTOP | (exists ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON), 0, 544, 56, 75, 25},
  };
  // The field is made empty and takes the font like every control; its text
  // comes after, as Varnel's constructor sets it once its controls exist.
  const wchar_t* texts[] = {L"Commandline passed to this program", L"", startCaption.Get(), L"Exit"};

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
                                   ::MulDiv(d.Top, dpi, KDesignDpi), width, ::MulDiv(d.Height, dpi, KDesignDpi),
                                   window.Handle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(d.Id)), instance,
                                   nullptr);
    ::SendMessageW(created[i], WM_SETFONT, reinterpret_cast<WPARAM>(window.Font.Get()), FALSE);
  }
  window.Edit = created[1];
  window.Start = created[2];
  ::SetWindowTextW(window.Edit, Arguments(::GetCommandLineW()));
  ::EnableWindow(window.Start, exists ? TRUE : FALSE);
  return true;
}

using TShellExecuteW = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
using TCoInitializeEx = HRESULT(WINAPI*)(LPVOID, DWORD);

// A system DLL by its full path, which keeps the search out of the folder the
// exe lies in. It stays loaded for the life of the process, as ShellExecuteW's
// own threads may still use it.
HMODULE LoadSystemDll(const wchar_t* name, UINT nameLength) {
  wchar_t path[MAX_PATH + 1 + 16];
  if (nameLength > 16) return nullptr;
  const UINT length = ::GetSystemDirectoryW(path, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return nullptr;
  *Put(path + length, name, nameLength) = L'\0';
  return ::LoadLibraryW(path);
}

// Looked up at the first press; later presses reuse it. ShellExecuteW's page
// asks for COM first, as the shell may hand the call to an extension that
// COM activates: the thread becomes a single-threaded apartment without OLE1
// DDE, as Varnel's does at its first press, and stays one until it ends.
TShellExecuteW GShellExecute = nullptr;
bool GShellLookedUp = false;

TShellExecuteW ShellExecuteProc() {
  if (GShellLookedUp) return GShellExecute;
  GShellLookedUp = true;
  static constexpr wchar_t KOle[] = L"\\ole32.dll";
  static constexpr wchar_t KShell[] = L"\\shell32.dll";
  if (const HMODULE ole32 = LoadSystemDll(KOle, sizeof KOle / sizeof KOle[0] - 1)) {
    if (const auto initialise = ProcFrom<TCoInitializeEx>(ole32, "CoInitializeEx"))
      initialise(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  }
  if (const HMODULE shell32 = LoadSystemDll(KShell, sizeof KShell / sizeof KShell[0] - 1))
    GShellExecute = ProcFrom<TShellExecuteW>(shell32, "ShellExecuteW");
  return GShellExecute;
}

void LaunchRenamed(const TBaselineWindow& window) {
  const TShellExecuteW shellExecute = ShellExecuteProc();
  if (!shellExecute) return;
  const int length = ::GetWindowTextLengthW(window.Edit);
  const TText parameters = NewText(static_cast<std::size_t>(length));
  if (!parameters) return;
  parameters.Get()[::GetWindowTextW(window.Edit, parameters.Get(), length + 1)] = L'\0';
  shellExecute(window.Handle, nullptr, window.ExeRenamed.Get(), parameters.Get(), nullptr, SW_SHOWNORMAL);
}

LRESULT CALLBACK WindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: GWindow.Handle = handle; return CreateChildren(GWindow) ? 0 : -1;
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
    case WM_DESTROY: ::PostQuitMessage(0); return 0;
    default: return ::DefWindowProcW(handle, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  // The same icon group as Varnel's, loaded by the same two calls: big and
  // small at the system's sizes, shared, so never destroyed.
  const HICON icon = static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                                     ::GetSystemMetrics(SM_CYICON), LR_SHARED));
  const HICON smallIcon = static_cast<HICON>(::LoadImageW(
      instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
  windowClass.hIcon = icon;
  windowClass.hIconSm = smallIcon;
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
