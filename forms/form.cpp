#include "form.h"

#include <algorithm>
#include <utility>

#include "dpi.h"
#include "dyn_api.h"
#include "resource_text.h"
#include "show_state.h"
#include "startup_trace.h"

namespace {

std::wstring UpperAscii(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return text;
}

// The control's own visibility: a hidden form keeps its buttons' roles.
bool ShownInForm(HWND control) { return (::GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE) != 0; }

bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }
// Bit 30 of a key message: the key was already down before this message.
bool IsAutoRepeat(const MSG& msg) { return (msg.lParam & (LPARAM{1} << 30)) != 0; }
// Bit 24, the extended-key flag: set for the keypad's Enter, clear for the main one.
TEnterGate::TKey EnterKeyOf(const MSG& msg) {
  return (msg.lParam & (LPARAM{1} << 24)) != 0 ? TEnterGate::TKey::Keypad : TEnterGate::TKey::Main;
}

// An unowned top-level window without WS_EX_TOOLWINDOW has a taskbar button
// of its own: WS_EX_APPWINDOW would add nothing.
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = 0;
constexpr int kFirstControlId = 1000;

}  // namespace

TForm::TForm(TComponent* _Owner, const std::wstring& className, std::initializer_list<THandlerBinding> handlers)
    : TComponent(_Owner), FFormOwner(dynamic_cast<IFormOwner*>(_Owner)) {
  Build(className, LoadResourceText(UpperAscii(className)), handlers);
}

TForm::TForm(TComponent* _Owner, const std::wstring& className, const std::wstring& layoutText,
             std::initializer_list<THandlerBinding> handlers)
    : TComponent(_Owner), FFormOwner(dynamic_cast<IFormOwner*>(_Owner)) {
  Build(className, layoutText, handlers);
}

TForm::~TForm() {
  if (FHandle) ::DestroyWindow(FHandle);
}

void TForm::Build(const std::wstring& className, const std::wstring& layoutText,
                  std::initializer_list<THandlerBinding> handlers) {
  STARTUP_MARK("form: layout resource loaded");
  TLayout layout = ParseLayout(layoutText);
  STARTUP_MARK("form: layout parsed");
  if (layout.Form.ClassName != className)
    throw TLayoutError("the layout describes " + Utf8(layout.Form.ClassName) + ", not " + Utf8(className));
  FLayout = std::move(layout.Form);
  CreateControls(layout.Controls, handlers);
  STARTUP_MARK("form: control objects made");
  try {
    CreateWindowAndChildren(className);
  } catch (...) {
    // A constructor that throws runs no destructor: the window must not stay
    // bound to an object that is never finished.
    if (FHandle) ::DestroyWindow(FHandle);
    throw;
  }
}

void TForm::CreateControls(const std::vector<TControlLayout>& controls,
                           std::initializer_list<THandlerBinding> handlers) {
  bool haveCancel = false;
  for (const TControlLayout& layout : controls) {
    if (layout.Cancel && std::exchange(haveCancel, true))
      throw TLayoutError("only one button may be the cancel button");
    TControl* control = nullptr;
    switch (layout.Kind) {
      case TControlKind::Label: control = new TLabel(this, layout); break;
      case TControlKind::Edit: control = new TEdit(this, layout); break;
      case TControlKind::Button: {
        auto* button = new TButton(this, layout);
        if (!layout.OnClick.empty()) {
          const auto bound = std::find_if(handlers.begin(), handlers.end(),
                                          [&](const THandlerBinding& b) { return layout.OnClick == b.Name; });
          if (bound == handlers.end())
            throw TLayoutError("the form class has no handler " + Utf8(layout.OnClick) + " for " + Utf8(layout.Name));
          const auto invoke = bound->Invoke;
          button->OnClick = [this, invoke](TObject* Sender) { invoke(*this, Sender); };
        }
        control = button;
        break;
      }
    }
    FControls.push_back(control);
    // The layout writes the tab stops in tab order (ParseLayout refuses any
    // other), so layout order is tab order.
    if (control->TabOrder() >= 0) FTabOrder.push_back(control);
  }
}

void TForm::CreateWindowAndChildren(const std::wstring& className) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!::GetClassInfoExW(instance, className.c_str(), &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TForm::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // The face colour (clBtnFace), by the documented "index + 1" convention,
    // so that it follows a change of the system colours. The controls need
    // no WM_CTLCOLOR* answer of the form's: for a program of subsystem
    // version 4.0 or later DefWindowProc gives a static control this face
    // (COLOR_3DFACE is COLOR_BTNFACE) and the window-text colour
    // (clWindowText), and push buttons draw in the system's colours whatever
    // the answer.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.hIcon = FFormOwner ? FFormOwner->Icon() : nullptr;
    wc.hIconSm = FFormOwner ? FFormOwner->SmallIcon() : nullptr;
    wc.lpszClassName = className.c_str();
    if (!::RegisterClassExW(&wc)) throw TLayoutError("cannot register the window class " + Utf8(className));
  }
  STARTUP_MARK("form: window class registered");

  const int clientWidth = FLayout.ClientWidth;
  const int clientHeight = FLayout.ClientHeight;
  const SIZE designSize = WindowSizeForClient(clientWidth, clientHeight, kFormStyle, kFormExStyle, kDesignDpi);
  // Created hidden at the default position; sized for its monitor's DPI below,
  // because no WM_DPICHANGED comes for the monitor a window starts on.
  // The result is not needed: the window binds itself to FHandle at WM_NCCREATE.
  // cppcheck-suppress ignoredReturnValue
  ::CreateWindowExW(kFormExStyle, className.c_str(), FLayout.Caption.c_str(), kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    designSize.cx, designSize.cy, nullptr, nullptr, instance, this);
  if (!FHandle) throw TLayoutError("cannot create the window of " + Utf8(className));
  STARTUP_MARK("form: CreateWindowExW (main window)");

  FDpi = WindowDpi(FHandle);
  const SIZE size = WindowSizeForClient(::MulDiv(clientWidth, FDpi, kDesignDpi),
                                        ::MulDiv(clientHeight, FDpi, kDesignDpi), kFormStyle, kFormExStyle, FDpi);
  // Created at the size for the design DPI, it is resized only when its own
  // DPI is another: a resize to the size it has would still cost a round of
  // position changes, for nothing.
  RECT created{};
  ::GetWindowRect(FHandle, &created);
  if (created.right - created.left != size.cx || created.bottom - created.top != size.cy)
    ::SetWindowPos(FHandle, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ApplyDpi(FDpi);
  STARTUP_MARK("form: sized for the DPI, font made");

  int nextId = kFirstControlId;
  for (TControl* control : FControls) {
    const auto* button = dynamic_cast<const TButton*>(control);
    const int id = (button && button->Cancel()) ? IDCANCEL : nextId++;
    // FControls holds no null; the analyzer takes a null dynamic_cast result
    // to mean that the control itself may be null.
    // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage,clang-analyzer-core.NonNullParamChecker)
    control->CreateHandle(FHandle, id, FFont.Get(), PlacedBounds(*control));
  }
  // The dialog manager tabs in z-order. Children are created at the bottom
  // of it, so, made in layout order, they are in tab order already.
  STARTUP_MARK("form: four controls created in place, label measured");
  SyncDefaultFrame();
  STARTUP_MARK("form: default button framed");
}

TControl* TForm::FindBindable(const wchar_t* name) {
  for (TControl* control : FControls)
    if (control->Name() == name) {
      FBoundFields.insert(control->Name());
      return control;
    }
  return nullptr;
}

void TForm::FailField(const wchar_t* name) const {
  throw TLayoutError("the layout has no control of the right kind for the field " + Utf8(name));
}

void TForm::CheckFieldsBound() const {
  for (const TControl* control : FControls)
    if (FBoundFields.count(control->Name()) == 0)
      throw TLayoutError("the form class has no field for the control " + Utf8(control->Name()));
}

std::wstring TForm::Caption() const { return WindowTextOf(FHandle); }

void TForm::Show(std::optional<int> callerShowState) {
  // Read before the window can take the focus: a launcher started with Enter
  // may still hold it down. A window shown without activation gets no key
  // until it is activated, and this hold still counts then.
  FEnterGate.ReadAfresh(EnterDownNow());
  ShowAsAsked(
      callerShowState, [this](int command) { ::ShowWindow(FHandle, command); },
      [this] { return ::IsWindowVisible(FHandle) != FALSE; });
  STARTUP_MARK("Show: ShowWindow");
  ::UpdateWindow(FHandle);
  STARTUP_MARK("Show: UpdateWindow");
  // SetFocus would activate a window shown without activation; its
  // activation focuses the first control instead. A minimised window, active
  // or not, holds no focus, so that keys typed at it never reach a button.
  if (!FLastFocus && ::GetActiveWindow() == FHandle && !::IsIconic(FHandle)) FocusFirstControl();
}

// The key as it is now, not as the messages read so far left it: before the
// first key message reaches this thread, and after its key-up went to
// another window, the thread's own state still says what it said last.
bool TForm::EnterDownNow() const { return (::GetAsyncKeyState(VK_RETURN) & 0x8000) != 0; }

void TForm::Close() {
  if (FHandle) ::SendMessageW(FHandle, WM_CLOSE, 0, 0);
}

bool TForm::Owns(HWND window) const { return FHandle && window && ::GetAncestor(window, GA_ROOT) == FHandle; }

void TForm::ApplyDpi(int dpi) {
  FDpi = dpi;
  LOGFONTW font = FLayout.Font;
  font.lfHeight = ::MulDiv(font.lfHeight, dpi, kDesignDpi);
  // The children are told of the new font before the old one is deleted.
  TFontHandle old = std::move(FFont);
  FFont.Reset(::CreateFontIndirectW(&font));
  for (TControl* control : FControls)
    if (control->Handle()) control->FontChanged(FFont.Get());
}

TBounds TForm::PlacedBounds(const TControl& control) const {
  RECT client{};
  ::GetClientRect(FHandle, &client);
  return AnchoredBounds(control.DesignBounds(), control.Anchors(), FLayout.DesignSize, {client.right, client.bottom},
                        FDpi);
}

void TForm::LayoutControls() {
  if (!FHandle) return;
  for (TControl* control : FControls)
    if (control->Handle()) control->PlaceAt(PlacedBounds(*control));
}

void TForm::FocusFirstControl() {
  for (TControl* control : FTabOrder)
    if (control->Handle() && ::IsWindowEnabled(control->Handle()) && ShownInForm(control->Handle())) {
      FocusControl(control->Handle());
      return;
    }
}

void TForm::RestoreFocus() {
  // A click that activates the window by landing in the field puts the caret
  // there afterwards, as the edit handles that click itself.
  if (FLastFocus && ::IsWindow(FLastFocus) && ::IsWindowEnabled(FLastFocus))
    FocusControl(FLastFocus);
  else
    FocusFirstControl();
}

void TForm::TakeFocus(HWND control) { ::SetFocus(control); }

void TForm::FocusControl(HWND control) {
  TakeFocus(control);
  // A button takes the frame with the focus at once, not only after the
  // loop's next message; the field reports its focus itself (EN_SETFOCUS).
  if (ButtonOf(control)) SyncDefaultFrame();
  // An edit entered other than by a click shows its whole text selected, so
  // the first key typed replaces it.
  if (::SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) ::SendMessageW(control, EM_SETSEL, 0, -1);
}

TButton* TForm::ButtonOf(HWND window) const {
  for (TControl* control : FControls)
    if (control->Handle() == window) return dynamic_cast<TButton*>(control);
  return nullptr;
}

TButton* TForm::DefaultButton() const {
  for (TControl* control : FTabOrder) {
    auto* button = dynamic_cast<TButton*>(control);
    if (button && button->Default() && button->Enabled() && ShownInForm(button->Handle())) return button;
  }
  return nullptr;
}

TButton* TForm::EnterButton() const {
  TButton* focused = ButtonOf(::GetFocus());
  return focused ? focused : DefaultButton();
}

TButton* TForm::CancelButton() const {
  for (TControl* control : FControls) {
    auto* button = dynamic_cast<TButton*>(control);
    if (button && button->Cancel() && button->Enabled() && ShownInForm(button->Handle())) return button;
  }
  return nullptr;
}

void TForm::SyncDefaultFrame() {
  if (!FHandle) return;
  const TButton* active = EnterButton();
  for (TControl* control : FControls)
    if (auto* button = dynamic_cast<TButton*>(control)) button->ShowAsDefault(button == active);
}

bool TForm::PreTranslateMessage(MSG& msg) {
  if (!FHandle) return false;
  // Released while Alt is down, Enter's key-up comes as WM_SYSKEYUP.
  if ((msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) && msg.wParam == VK_RETURN)
    FEnterGate.Released(EnterKeyOf(msg));
  // Every Enter key-down holds the gate, with a modifier or without, so that
  // a chord let go one key at a time does not end in a click.
  const bool isEnterDown = (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam == VK_RETURN;
  const bool enterMayClick = isEnterDown && FEnterGate.Press(EnterKeyOf(msg), IsAutoRepeat(msg));
  // A minimised window is only a taskbar button: no key presses anything
  // unseen, neither Enter and Esc nor the dialog manager's Tab, Space and
  // mnemonics. The keys go on to the window, so Alt+F4 and Alt+Space still work.
  if (::IsIconic(FHandle)) return false;
  if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
    // Enter and Esc act only without modifiers; with one they go on as plain keys.
    if (KeyDown(VK_SHIFT) || KeyDown(VK_CONTROL) || KeyDown(VK_MENU)) return false;
    // A held Enter is swallowed whole, so that the dialog manager does not
    // click the default button for it either. Esc may repeat: closing twice
    // does no harm.
    if (msg.wParam == VK_RETURN && !enterMayClick) return true;
    TButton* button = msg.wParam == VK_RETURN ? EnterButton() : CancelButton();
    if (!button) return false;
    button->Click();
    return true;
  }
  // Tab, arrows and mnemonics: the system's dialog manager.
  const bool handled = ::IsDialogMessageW(FHandle, &msg) != FALSE;
  if (handled) SyncDefaultFrame();
  return handled;
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The object is bound to its window once, at WM_NCCREATE.
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->FHandle = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    // A window run per-monitor (v1) keeps the system DPI in its title bar and
    // frame unless this is asked for now, before the frame exists. The call
    // exists from Windows 10 1607 on, where the manifest alone never gives
    // that mode: 1607 runs the exe DPI unaware, and PerMonitorV2 (1703 on)
    // scales them anyway. It is asked for should anything else give it.
    if (DynApi().EnableNonClientDpiScaling) DynApi().EnableNonClientDpiScaling(window);
  }
  auto* form = reinterpret_cast<TForm*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!form) return ::DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = form->HandleMessage(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    form->FHandle = nullptr;
  }
  return result;
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED && lParam) {
        if (TButton* button = ButtonOf(reinterpret_cast<HWND>(lParam))) {
          button->Click();
          return 0;
        }
      }
      if (HIWORD(wParam) == EN_SETFOCUS || HIWORD(wParam) == EN_KILLFOCUS) SyncDefaultFrame();
      break;
    case DM_GETDEFID: {
      const TButton* button = DefaultButton();
      if (!button) return 0;
      return MAKELRESULT(::GetDlgCtrlID(button->Handle()), DC_HASDEFID);
    }
    case WM_SIZE: {
      LayoutControls();
      const bool wasMinimised = FMinimised;
      // SIZE_MAXSHOW and SIZE_MAXHIDE tell of other windows, not of this one.
      if (wParam == SIZE_MINIMIZED) FMinimised = true;
      if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) FMinimised = false;
      // Restored from a minimised state while active, the window had no
      // focus, and its activation, which came while it was minimised, did
      // not give it one; no focus message is documented to come now.
      if (wasMinimised && (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) && ::GetActiveWindow() == FHandle &&
          !::IsChild(FHandle, ::GetFocus()))
        RestoreFocus();
      return 0;
    }
    case WM_DPICHANGED: {
      ApplyDpi(LOWORD(wParam));
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(FHandle, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      // A suggested rectangle of the same size sends no WM_SIZE, yet the
      // controls must be placed for the new DPI.
      LayoutControls();
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = ::GetFocus();
        if (focus && ::IsChild(FHandle, focus)) FLastFocus = focus;
        return 0;
      }
      FEnterGate.ReadAfresh(EnterDownNow());
      if (!HIWORD(wParam)) RestoreFocus();
      return 0;
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE: FEnterGate.ReadAfresh(EnterDownNow()); return 0;
    case WM_SETFOCUS:
      // A minimised window has no control with the focus: keys typed at it
      // would edit the field unseen, while no button takes them.
      if (!::IsIconic(FHandle)) RestoreFocus();
      return 0;
    case WM_DESTROY:
      if (FFormOwner) FFormOwner->FormWindowDestroyed(*this);
      return 0;
    default: break;
  }
  return ::DefWindowProcW(FHandle, message, wParam, lParam);
}
