#include "form.h"

#include <algorithm>

#include "application.h"
#include "dpi.h"
#include "dyn_api.h"
#include "resource_text.h"
#include "show_state.h"
#include "startup_trace.h"

namespace {

// Never destroyed: forms owned by the static application object are
// destroyed after every function-local static.
std::vector<TForm*>& LiveForms() {
  static auto* forms = new std::vector<TForm*>;
  return *forms;
}

std::wstring UpperAscii(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return text;
}

int SystemColor(const std::wstring& name) {
  if (name == L"clBtnFace") return COLOR_BTNFACE;
  if (name == L"clWindow") return COLOR_WINDOW;
  if (name == L"clBtnText") return COLOR_BTNTEXT;
  return COLOR_WINDOWTEXT;
}

TAnchors AnchorsOf(const std::vector<std::wstring>& words) {
  TAnchors anchors = 0;
  for (const std::wstring& w : words) {
    if (w == L"left") anchors |= akLeft;
    if (w == L"top") anchors |= akTop;
    if (w == L"right") anchors |= akRight;
    if (w == L"bottom") anchors |= akBottom;
  }
  return anchors;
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

constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr int kFirstControlId = 1000;

}  // namespace

TForm::TForm(TComponent* _Owner, const std::wstring& className, std::initializer_list<THandlerBinding> handlers)
    : TComponent(_Owner) {
  Build(className, LoadResourceText(UpperAscii(className)), handlers);
}

TForm::TForm(TComponent* _Owner, const std::wstring& className, const std::wstring& layoutText,
             std::initializer_list<THandlerBinding> handlers)
    : TComponent(_Owner) {
  Build(className, layoutText, handlers);
}

TForm::~TForm() {
  auto& forms = LiveForms();
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
  if (FHandle) ::DestroyWindow(FHandle);
}

void TForm::Build(const std::wstring& className, const std::wstring& layoutText,
                  std::initializer_list<THandlerBinding> handlers) {
  STARTUP_MARK("form: layout resource loaded");
  FLayout = ParseLayout(layoutText);
  STARTUP_MARK("form: layout parsed");
  if (FLayout.Form.ClassName != className)
    throw TLayoutError("the layout describes " + Utf8(FLayout.Form.ClassName) + ", not " + Utf8(className));
  CreateControls(handlers);
  STARTUP_MARK("form: control objects made");
  try {
    CreateWindowAndChildren(className);
  } catch (...) {
    // A constructor that throws runs no destructor: the window must not stay
    // bound to an object that is never finished.
    if (FHandle) ::DestroyWindow(FHandle);
    throw;
  }
  LiveForms().push_back(this);
}

void TForm::CreateControls(std::initializer_list<THandlerBinding> handlers) {
  bool haveCancel = false;
  std::set<int> tabOrders;
  for (const TLayoutObject& object : FLayout.Controls) {
    TControl* control = nullptr;
    if (object.Kind == L"label") {
      auto* label = new TLabel(this, object.Name);
      label->SetInitialText(object.Text(L"Caption"));
      control = label;
    } else if (object.Kind == L"edit") {
      auto* edit = new TEdit(this, object.Name);
      edit->SetInitialText(object.Text(L"Text"));
      control = edit;
    } else {
      auto* button = new TButton(this, object.Name);
      button->SetInitialText(object.Text(L"Caption"));
      button->SetDefault(object.Boolean(L"Default", false));
      button->SetCancel(object.Boolean(L"Cancel", false));
      if (button->Cancel()) {
        if (haveCancel) throw TLayoutError("only one button may be the cancel button");
        haveCancel = true;
      }
      if (object.Has(L"OnClick")) {
        const std::wstring handler = object.Text(L"OnClick");
        const auto bound = std::find_if(handlers.begin(), handlers.end(),
                                        [&](const THandlerBinding& b) { return handler == b.Name; });
        if (bound == handlers.end())
          throw TLayoutError("the form class has no handler " + Utf8(handler) + " for " + Utf8(object.Name));
        const auto invoke = bound->Invoke;
        button->OnClick = [this, invoke](TObject* Sender) { invoke(*this, Sender); };
      }
      control = button;
    }
    const int tabOrder = object.Kind == L"label" ? -1 : object.Integer(L"TabOrder", static_cast<int>(FTabOrder.size()));
    if (tabOrder >= 0 && !tabOrders.insert(tabOrder).second)
      throw TLayoutError("the tab order " + DecimalText(tabOrder) + " is used twice");
    control->SetDesign({object.Integer(L"Left", 0), object.Integer(L"Top", 0), object.Integer(L"Width", 0),
                        object.Integer(L"Height", 0)},
                       AnchorsOf(object.Items(L"Anchors", {L"left", L"top"})), tabOrder);
    FControls.push_back(control);
    if (tabOrder >= 0) FTabOrder.push_back(control);
  }
  std::stable_sort(FTabOrder.begin(), FTabOrder.end(),
                   [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
}

void TForm::CreateWindowAndChildren(const std::wstring& className) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  FColor = SystemColor(FLayout.Form.Text(L"Color", L"clBtnFace"));
  FFontColor = SystemColor(FLayout.Form.Text(L"Font.Color", L"clWindowText"));

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!::GetClassInfoExW(instance, className.c_str(), &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TForm::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // The system colour brush, by the documented "index + 1" convention.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(FColor + 1));
    wc.hIcon = Application->Icon();
    wc.hIconSm = Application->SmallIcon();
    wc.lpszClassName = className.c_str();
    if (!::RegisterClassExW(&wc)) throw TLayoutError("cannot register the window class " + Utf8(className));
  }
  STARTUP_MARK("form: window class registered");

  const int clientWidth = FLayout.Form.Integer(L"ClientWidth", 0);
  const int clientHeight = FLayout.Form.Integer(L"ClientHeight", 0);
  const DWORD exStyle = Application->MainFormOnTaskBar() ? WS_EX_APPWINDOW : 0;
  const SIZE designSize = WindowSizeForClient(clientWidth, clientHeight, kFormStyle, exStyle, kDesignDpi);
  // Created hidden at the default position; sized for its monitor's DPI below,
  // because no WM_DPICHANGED comes for the monitor a window starts on.
  // The result is not needed: the window binds itself to FHandle at WM_NCCREATE.
  // cppcheck-suppress ignoredReturnValue
  ::CreateWindowExW(exStyle, className.c_str(), FLayout.Form.Text(L"Caption").c_str(), kFormStyle, CW_USEDEFAULT,
                    CW_USEDEFAULT, designSize.cx, designSize.cy, nullptr, nullptr, instance, this);
  if (!FHandle) throw TLayoutError("cannot create the window of " + Utf8(className));
  STARTUP_MARK("form: CreateWindowExW (main window)");

  FDpi = WindowDpi(FHandle);
  const SIZE size = WindowSizeForClient(ScaleForDpi(clientWidth, FDpi), ScaleForDpi(clientHeight, FDpi), kFormStyle,
                                        exStyle, FDpi);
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
  STARTUP_MARK("form: four controls created in place, label measured");
  // The dialog manager tabs in z-order, so z-order follows the tab order.
  // Children are created at the bottom of it, so a layout written in tab
  // order is in order already, and a control is moved only when it is not.
  for (std::size_t i = 1; i < FTabOrder.size(); ++i)
    if (::GetWindow(FTabOrder[i - 1]->Handle(), GW_HWNDNEXT) != FTabOrder[i]->Handle())
      ::SetWindowPos(FTabOrder[i]->Handle(), FTabOrder[i - 1]->Handle(), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  STARTUP_MARK("form: z-order follows the tab order");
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
  FEnterGate.Shown(EnterDownNow());
  ShowAsAsked(
      callerShowState, [this](int command) { ::ShowWindow(FHandle, command); },
      [this] { return ::IsWindowVisible(FHandle) != FALSE; });
  STARTUP_MARK("Show: ShowWindow");
  ::UpdateWindow(FHandle);
  STARTUP_MARK("Show: UpdateWindow");
  // SetFocus would activate a window shown without activation; its
  // activation focuses the first control instead.
  if (!FLastFocus && ::GetActiveWindow() == FHandle) FocusFirstControl();
}

// The key as it is now, not as the messages read so far left it: before the
// first key message reaches this thread, and after its key-up went to
// another window, the thread's own state still says what it said last.
bool TForm::EnterDownNow() const { return (::GetAsyncKeyState(VK_RETURN) & 0x8000) != 0; }

void TForm::Close() {
  if (FHandle) ::SendMessageW(FHandle, WM_CLOSE, 0, 0);
}

TForm* TForm::FromWindow(HWND window) {
  if (!window) return nullptr;
  const HWND root = ::GetAncestor(window, GA_ROOT);
  for (TForm* form : LiveForms())
    if (form->FHandle && form->FHandle == root) return form;
  return nullptr;
}

void TForm::ApplyDpi(int dpi) {
  FDpi = dpi;
  LOGFONTW font{};
  font.lfHeight = ScaleForDpi(FLayout.Form.Integer(L"Font.Height", -12), dpi);
  const std::vector<std::wstring> style = FLayout.Form.Items(L"Font.Style", {});
  const auto has = [&](const wchar_t* s) { return std::find(style.begin(), style.end(), s) != style.end(); };
  font.lfWeight = has(L"bold") ? FW_BOLD : FW_NORMAL;
  font.lfItalic = has(L"italic");
  font.lfUnderline = has(L"underline");
  font.lfStrikeOut = has(L"strikeout");
  font.lfCharSet = FLayout.Form.Text(L"Font.Charset", L"DEFAULT_CHARSET") == L"ANSI_CHARSET" ? ANSI_CHARSET
                                                                                             : DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  const std::wstring face = FLayout.Form.Text(L"Font.Name", L"Segoe UI");
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  // The children are told of the new font before the old one is deleted.
  TFontHandle old = std::move(FFont);
  FFont.Reset(::CreateFontIndirectW(&font));
  for (TControl* control : FControls)
    if (control->Handle()) control->FontChanged(FFont.Get());
}

TBounds TForm::PlacedBounds(const TControl& control) const {
  RECT client{};
  ::GetClientRect(FHandle, &client);
  const TExtent now{client.right, client.bottom};
  const auto designSize = FLayout.Form.Properties.find(L"DesignSize");
  const TExtent design = designSize != FLayout.Form.Properties.end()
                             ? TExtent{designSize->second.First, designSize->second.Second}
                             : TExtent{FLayout.Form.Integer(L"ClientWidth", 0),
                                       FLayout.Form.Integer(L"ClientHeight", 0)};
  return AnchoredBounds(control.DesignBounds(), control.Anchors(), design, now, FDpi);
}

void TForm::LayoutControls() {
  if (!FHandle) return;
  for (TControl* control : FControls)
    if (control->Handle()) control->PlaceAt(PlacedBounds(*control));
}

void TForm::FocusFirstControl() {
  for (TControl* control : FTabOrder)
    if (control->Handle() && ::IsWindowEnabled(control->Handle()) && ShownInForm(control->Handle())) {
      FocusControl(control->Handle(), true);
      return;
    }
}

void TForm::RestoreFocus() {
  // A click that activates the window by landing in the field puts the caret
  // there afterwards, as the edit handles that click itself.
  if (FLastFocus && ::IsWindow(FLastFocus) && ::IsWindowEnabled(FLastFocus))
    FocusControl(FLastFocus, true);
  else
    FocusFirstControl();
}

void TForm::FocusControl(HWND control, bool selectText) {
  ::SetFocus(control);
  // An edit entered other than by a click shows its whole text selected, so
  // the first key typed replaces it.
  if (selectText && (::SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
    ::SendMessageW(control, EM_SETSEL, 0, -1);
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
    case WM_SIZE: LayoutControls(); return 0;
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
      FEnterGate.Activated(EnterDownNow());
      if (!HIWORD(wParam)) RestoreFocus();
      return 0;
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE: FEnterGate.LoopEnded(EnterDownNow()); return 0;
    case WM_SETFOCUS: RestoreFocus(); return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      ::SetTextColor(dc, ::GetSysColor(FFontColor));
      ::SetBkColor(dc, ::GetSysColor(FColor));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(FColor));
    }
    case WM_DESTROY:
      if (Application->MainForm() == this) ::PostQuitMessage(0);
      return 0;
    default: break;
  }
  return ::DefWindowProcW(FHandle, message, wParam, lParam);
}
