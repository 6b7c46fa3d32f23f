#include "form.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application.h"
#include "probe_form.h"
#include "w_Varnel.h"

namespace {

using probe::ClientRectOf;
using probe::kTestLayout;
using probe::TProbeForm;

bool ShowsAsDefault(const TButton* button) {
  return (::GetWindowLongPtrW(button->Handle(), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
}

MSG KeyMessage(HWND target, WPARAM key, UINT message = WM_KEYDOWN) {
  MSG msg{};
  msg.hwnd = target;
  msg.message = message;
  msg.wParam = key;
  // A repeat count of 1; a key-up also has its previous-state and transition bits set.
  msg.lParam = (message == WM_KEYUP || message == WM_SYSKEYUP) ? static_cast<LPARAM>(0xC0000001u) : 1;
  return msg;
}

void PumpMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

TEST(FormBinding, ProgrammingErrorsFailAtOnce) {
  struct Case {
    const char* name;
    std::wstring layout;
    std::wstring className;
    const char* wantInMessage;
  };
  std::wstring noHandler = kTestLayout;
  noHandler.replace(noHandler.find(L"b_CancelClick"), 13, L"b_GoneClick");
  std::wstring twoCancels = kTestLayout;
  twoCancels.replace(twoCancels.find(L"Default = true"), 14, L"Cancel = true");
  std::wstring sameTab = kTestLayout;
  sameTab.replace(sameTab.find(L"TabOrder = 2"), 12, L"TabOrder = 1");
  const Case cases[] = {
      {"handler missing from the class", noHandler, L"Tf_Test", "no handler b_GoneClick for b_Cancel"},
      {"layout of another class", kTestLayout, L"Tf_Other", "the layout describes Tf_Test, not Tf_Other"},
      {"two cancel buttons", twoCancels, L"Tf_Test", "only one button may be the cancel button"},
      {"tab order used twice", sameTab, L"Tf_Test", "TabOrder 1 is out of order"},
      {"malformed text", L"form f_Test : Tf_Test\n  Bogus = 1\n", L"Tf_Test", "unknown property 'Bogus'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      TProbeForm form(c.layout, c.className);
      ADD_FAILURE() << "built without error";
    } catch (const TLayoutError& error) {
      EXPECT_NE(std::string::npos, std::string(error.what()).find(c.wantInMessage)) << error.what();
    }
  }
}

TEST(FormBinding, FieldsMustMatchTheLayout) {
  TProbeForm form(kTestLayout);
  EXPECT_THROW(form.Bind<TButton>(L"b_Missing"), TLayoutError);
  EXPECT_THROW(form.Bind<TButton>(L"ed_X"), TLayoutError);  // a control of another kind
  form.Bind<TLabel>(L"l_X");
  form.Bind<TEdit>(L"ed_X");
  form.Bind<TButton>(L"b_Ok");
  EXPECT_THROW(form.CheckFieldsBound(), TLayoutError);  // b_Cancel has no field
  form.Bind<TButton>(L"b_Cancel");
  EXPECT_NO_THROW(form.CheckFieldsBound());
}

TEST(FormControls, BuiltFromTheLayout) {
  TProbeForm form(kTestLayout);
  form.BindAll();
  ASSERT_NE(nullptr, form.Handle());
  EXPECT_EQ(L"Test", form.Caption());
  RECT client{};
  ::GetClientRect(form.Handle(), &client);
  EXPECT_EQ(::MulDiv(300, form.Dpi(), 96), client.right);
  EXPECT_EQ(::MulDiv(80, form.Dpi(), 96), client.bottom);

  // The label fits its caption on one line instead of its design width.
  const RECT label = ClientRectOf(form.l_X->Handle());
  EXPECT_GT(label.right - label.left, 100);
  EXPECT_EQ(L"A rather long caption here", form.l_X->Caption());

  // The cancel button answers to IDCANCEL; the others get their own IDs.
  EXPECT_EQ(IDCANCEL, ::GetDlgCtrlID(form.b_Cancel->Handle()));
  EXPECT_NE(::GetDlgCtrlID(form.b_Ok->Handle()), ::GetDlgCtrlID(form.ed_X->Handle()));

  // Tab order is z-order: field, Ok, Cancel.
  EXPECT_EQ(form.b_Ok->Handle(), ::GetNextDlgTabItem(form.Handle(), form.ed_X->Handle(), FALSE));
  EXPECT_EQ(form.b_Cancel->Handle(), ::GetNextDlgTabItem(form.Handle(), form.b_Ok->Handle(), FALSE));
  EXPECT_EQ(form.ed_X->Handle(), ::GetNextDlgTabItem(form.Handle(), form.b_Cancel->Handle(), FALSE));

  // The edit takes more than the default typing limit.
  EXPECT_GT(::SendMessageW(form.ed_X->Handle(), EM_GETLIMITTEXT, 0, 0), 32767);
  const std::wstring longText(40000, L'x');
  form.ed_X->SetText(longText);
  EXPECT_EQ(longText, form.ed_X->Text());
}

// The label is placed whenever the form is resized, and measures its caption
// again only when the caption or the font is another.
TEST(FormControls, LabelFitsEveryCaptionItIsGiven) {
  TProbeForm form(kTestLayout);
  form.BindAll();
  const auto width = [&] {
    const RECT r = ClientRectOf(form.l_X->Handle());
    return r.right - r.left;
  };
  const int original = width();
  form.l_X->SetCaption(L"A rather long caption here, and more words after it");
  const int longer = width();
  EXPECT_GT(longer, original);
  // Resized, the form places the label anew at the width of its caption now.
  RECT window{};
  ::GetWindowRect(form.Handle(), &window);
  ::SetWindowPos(form.Handle(), nullptr, 0, 0, window.right - window.left + 30, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(longer, width());
  form.l_X->SetCaption(L"A rather long caption here");
  EXPECT_EQ(original, width());
  // Set behind the label's back, the caption is measured at the next placing.
  ::SetWindowTextW(form.l_X->Handle(), L"Short");
  ::SetWindowPos(form.Handle(), nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_LT(width(), original);
}

// The message loop gives a form the messages of its own window and of its
// controls, and of no other window's: not of one that keeps something else
// in GWLP_USERDATA, here the form's very address, nor of its child.
// A procedure put in front of the form's own, as anything in the process
// may do to any window; it passes every message on.
WNDPROC gSubclassed = nullptr;
LRESULT CALLBACK ForwardingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::CallWindowProcW(gSubclassed, window, message, wParam, lParam);
}

TEST(FormOwns, TheFormsOwnWindowsOnly) {
  auto form = std::make_unique<TProbeForm>(kTestLayout);
  form->BindAll();
  TProbeForm other(kTestLayout);
  other.BindAll();
  const HWND foreign = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                         ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(nullptr, foreign);
  ::SetWindowLongPtrW(foreign, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form.get()));
  const HWND foreignChild = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, foreign, nullptr,
                                              ::GetModuleHandleW(nullptr), nullptr);
  EXPECT_TRUE(form->Owns(form->Handle()));
  EXPECT_TRUE(form->Owns(form->ed_X->Handle()));
  EXPECT_TRUE(form->Owns(form->b_Cancel->Handle()));
  EXPECT_FALSE(form->Owns(other.Handle()));
  EXPECT_FALSE(form->Owns(other.ed_X->Handle()));
  EXPECT_FALSE(form->Owns(foreign));
  EXPECT_FALSE(form->Owns(foreignChild));
  // Nor of a popup that the form's window owns, as the shell's message box
  // or a balloon tip is: its keys are its own, not the form's dialog keys.
  const HWND ownedPopup = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, form->Handle(), nullptr,
                                            ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(nullptr, ownedPopup);
  ASSERT_EQ(form->Handle(), ::GetWindow(ownedPopup, GW_OWNER));
  EXPECT_FALSE(form->Owns(ownedPopup));
  ::DestroyWindow(ownedPopup);
  EXPECT_FALSE(form->Owns(nullptr));
  // Subclassed, the window reads as running another procedure, yet is the form's.
  gSubclassed = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(form->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForwardingProc)));
  ASSERT_NE(nullptr, gSubclassed);
  EXPECT_TRUE(form->Owns(form->Handle())) << "subclassed";
  EXPECT_TRUE(form->Owns(form->ed_X->Handle())) << "subclassed";
  // Once its window has gone, the form owns nothing, not even a window
  // handed the same handle later.
  const HWND goneChild = form->ed_X->Handle();
  ::DestroyWindow(form->Handle());
  EXPECT_EQ(nullptr, form->Handle());
  EXPECT_FALSE(form->Owns(goneChild));
  EXPECT_FALSE(form->Owns(::GetDesktopWindow()));
  ::DestroyWindow(foreign);
}

// A form whose constructor throws after its base was built, as a field bound
// to a control the layout lacks makes it: its owner must not keep it.
class TThrowingForm final : public TForm {
public:
  explicit TThrowingForm(TComponent* _Owner)
      : TForm(_Owner, L"Tf_Test", kTestLayout,
              {{L"b_OkClick", &InvokeHandler<TThrowingForm, &TThrowingForm::b_OkClick>},
               {L"b_CancelClick", &InvokeHandler<TThrowingForm, &TThrowingForm::b_OkClick>}}),
        b_Missing(Field<TButton>(L"b_Missing")) {}
  void b_OkClick(TObject* /*Sender*/) {}
  TButton* b_Missing;
};

TEST(FormOwnership, AConstructorThatThrowsLeavesNothingWithItsOwner) {
  TComponent owner(nullptr, L"owner");
  // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks): it throws, and the new expression frees what it took.
  EXPECT_THROW(static_cast<void>(new TThrowingForm(&owner)), TLayoutError);
  EXPECT_EQ(0u, owner.ComponentCount()) << "the owner kept the form that was never made";
  // A form made whole stays with its owner until it is deleted, whoever
  // deletes it; the owner's destructor deletes the last one.
  auto* made = new TProbeForm(kTestLayout, L"Tf_Test", &owner);
  EXPECT_EQ(1u, owner.ComponentCount());
  delete made;
  EXPECT_EQ(0u, owner.ComponentCount());
  static_cast<void>(new TProbeForm(kTestLayout, L"Tf_Test", &owner));
  EXPECT_EQ(1u, owner.ComponentCount());
}

// What a form asks of an owner that is an IFormOwner, found by a cross-cast
// from the TComponent it is given: its window class's icons, and word of its
// window's end. An owner that is none gives the class no icon.
class TRecordingOwner final : public TComponent, public IFormOwner {
public:
  TRecordingOwner() : TComponent(nullptr, L"owner") {}
  HICON Icon() const override { return FIcon; }
  HICON SmallIcon() const override { return FSmallIcon; }
  void FormWindowDestroyed(const TForm& form) override { Ended.push_back(&form); }

  std::vector<const TForm*> Ended;

private:
  // Shared system icons: never destroyed.
  HICON FIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  HICON FSmallIcon = ::LoadIconW(nullptr, IDI_INFORMATION);
};

std::wstring LayoutOfClass(const wchar_t* className) {
  std::wstring layout = kTestLayout;
  layout.replace(layout.find(L"Tf_Test"), 7, className);  // a class of its own: the icons are the class's
  return layout;
}

TEST(FormOwner, TheOwnersIconsAndWordOfTheWindowsEnd) {
  TRecordingOwner owner;
  auto* owned = new TProbeForm(LayoutOfClass(L"Tf_Owned"), L"Tf_Owned", &owner);
  ASSERT_NE(nullptr, owner.Icon());
  ASSERT_NE(owner.Icon(), owner.SmallIcon());
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(owner.Icon()), ::GetClassLongPtrW(owned->Handle(), GCLP_HICON));
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(owner.SmallIcon()), ::GetClassLongPtrW(owned->Handle(), GCLP_HICONSM));
  EXPECT_TRUE(owner.Ended.empty());
  ::DestroyWindow(owned->Handle());
  EXPECT_EQ(std::vector<const TForm*>{owned}, owner.Ended) << "once, for the form whose window ended";
  delete owned;
  EXPECT_EQ(1u, owner.Ended.size()) << "a form without a window has nothing more to tell";

  TComponent plainOwner(nullptr, L"plain");
  const auto* plain = new TProbeForm(LayoutOfClass(L"Tf_Plain"), L"Tf_Plain", &plainOwner);
  EXPECT_EQ(0u, ::GetClassLongPtrW(plain->Handle(), GCLP_HICON));
}

// The application's rule for the end of a form's window: the main form's
// ends the message loop, any other's does not.
class TAppForm final : public TForm {
public:
  explicit TAppForm(TComponent* _Owner)
      : TForm(_Owner, L"Tf_Test", kTestLayout,
              {{L"b_OkClick", &InvokeHandler<TAppForm, &TAppForm::b_Click>},
               {L"b_CancelClick", &InvokeHandler<TAppForm, &TAppForm::b_Click>}}),
        l_X(Field<TLabel>(L"l_X")),
        ed_X(Field<TEdit>(L"ed_X")),
        b_Ok(Field<TButton>(L"b_Ok")),
        b_Cancel(Field<TButton>(L"b_Cancel")) {}
  void b_Click(TObject* /*Sender*/) {}
  TLabel* l_X;
  TEdit* ed_X;
  TButton* b_Ok;
  TButton* b_Cancel;
};

bool QuitPosted() {
  MSG msg;
  return ::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

TEST(FormOwner, TheApplicationEndsTheLoopForItsMainFormOnly) {
  PumpMessages();
  ASSERT_FALSE(QuitPosted());
  TApplication application;
  TAppForm* mainForm = nullptr;
  TAppForm* second = nullptr;
  application.CreateForm(mainForm);
  application.CreateForm(second);
  ASSERT_EQ(mainForm, application.MainForm());
  ::DestroyWindow(second->Handle());
  EXPECT_FALSE(QuitPosted()) << "another form's window";
  ::DestroyWindow(mainForm->Handle());
  EXPECT_TRUE(QuitPosted()) << "the main form's window";
}

TEST(FormControls, AnchorsFollowResizing) {
  TProbeForm form(kTestLayout);
  form.BindAll();
  const RECT editBefore = ClientRectOf(form.ed_X->Handle());
  const RECT cancelBefore = ClientRectOf(form.b_Cancel->Handle());
  RECT window{};
  ::GetWindowRect(form.Handle(), &window);
  ::SetWindowPos(form.Handle(), nullptr, 0, 0, window.right - window.left + 150, window.bottom - window.top + 40,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const RECT editAfter = ClientRectOf(form.ed_X->Handle());
  const RECT cancelAfter = ClientRectOf(form.b_Cancel->Handle());
  EXPECT_EQ(editBefore.left, editAfter.left);
  EXPECT_EQ(editBefore.right + 150, editAfter.right);
  EXPECT_EQ(editBefore.top, editAfter.top);
  EXPECT_EQ(cancelBefore.left + 150, cancelAfter.left);
  EXPECT_EQ(cancelBefore.right - cancelBefore.left, cancelAfter.right - cancelAfter.left);
  EXPECT_EQ(cancelBefore.top, cancelAfter.top);
}

TEST(FormDialogKeys, EnterAndEscClickTheRightButton) {
  TProbeForm form(kTestLayout);
  form.BindAll();
  ::SetFocus(form.ed_X->Handle());

  MSG enter = KeyMessage(form.ed_X->Handle(), VK_RETURN);
  EXPECT_TRUE(form.PreTranslateMessage(enter));
  EXPECT_EQ(1, form.OkClicks);
  EXPECT_EQ(form.b_Ok, form.LastSender);

  MSG esc = KeyMessage(form.ed_X->Handle(), VK_ESCAPE);
  EXPECT_TRUE(form.PreTranslateMessage(esc));
  EXPECT_EQ(1, form.CancelClicks);

  // A focused button takes Enter itself, and shows the default frame meanwhile.
  ::SetFocus(form.b_Cancel->Handle());
  form.SyncDefaultFrame();
  EXPECT_TRUE(ShowsAsDefault(form.b_Cancel));
  EXPECT_FALSE(ShowsAsDefault(form.b_Ok));
  MSG enterUp = KeyMessage(form.ed_X->Handle(), VK_RETURN, WM_KEYUP);
  form.PreTranslateMessage(enterUp);
  MSG enterOnCancel = KeyMessage(form.b_Cancel->Handle(), VK_RETURN);
  EXPECT_TRUE(form.PreTranslateMessage(enterOnCancel));
  EXPECT_EQ(2, form.CancelClicks);
  EXPECT_EQ(1, form.OkClicks);
  form.PreTranslateMessage(enterUp);

  // A disabled default button passes Enter on to the next default one, or to none.
  ::SetFocus(form.ed_X->Handle());
  form.b_Ok->SetEnabled(false);
  EXPECT_FALSE(form.PreTranslateMessage(enter));
  form.PreTranslateMessage(enterUp);
  form.b_Cancel->SetDefault(true);
  EXPECT_TRUE(ShowsAsDefault(form.b_Cancel));
  EXPECT_TRUE(form.PreTranslateMessage(enter));
  EXPECT_EQ(3, form.CancelClicks);
  EXPECT_EQ(1, form.OkClicks);
  EXPECT_EQ(MAKELRESULT(IDCANCEL, DC_HASDEFID), ::SendMessageW(form.Handle(), DM_GETDEFID, 0, 0));

  // A disabled cancel button leaves Esc alone.
  form.b_Cancel->SetEnabled(false);
  EXPECT_FALSE(form.PreTranslateMessage(esc));
  EXPECT_EQ(3, form.CancelClicks);
  EXPECT_EQ(0, ::SendMessageW(form.Handle(), DM_GETDEFID, 0, 0));
  PumpMessages();
}

// A focus the form moves itself, as on its activation, carries the default
// frame to a button without any message of the loop's to tell of it: a
// button says nothing when it takes the focus.
TEST(FormDialogKeys, FrameFollowsAFocusTheFormRestores) {
  TProbeForm other(kTestLayout);
  other.BindAll();
  TProbeForm form(kTestLayout);
  form.BindAll();
  form.Show();
  ASSERT_EQ(form.Handle(), ::GetActiveWindow());
  // From button to button, as clicks would, with no loop running here to
  // frame the second.
  ::SetFocus(form.b_Ok->Handle());
  ::SetFocus(form.b_Cancel->Handle());
  ASSERT_FALSE(ShowsAsDefault(form.b_Cancel));
  other.Show();
  ASSERT_EQ(other.Handle(), ::GetActiveWindow());
  ::SetActiveWindow(form.Handle());
  ASSERT_EQ(form.b_Cancel->Handle(), ::GetFocus());
  EXPECT_TRUE(ShowsAsDefault(form.b_Cancel));
  EXPECT_FALSE(ShowsAsDefault(form.b_Ok));
  PumpMessages();
}

// The thread's own key state, as the key messages it reads leave it, put
// back as it was when the case ends.
class TThreadKeys {
public:
  TThreadKeys() { ::GetKeyboardState(FSaved); }
  ~TThreadKeys() { ::SetKeyboardState(FSaved); }
  TThreadKeys(const TThreadKeys&) = delete;
  TThreadKeys& operator=(const TThreadKeys&) = delete;
  static void Set(int vk, bool down) {
    BYTE state[256];
    ::GetKeyboardState(state);
    state[vk] = down ? 0x80 : 0;
    ::SetKeyboardState(state);
  }

private:
  BYTE FSaved[256] = {};
};

// Key messages fed to the form one by one, one letter per event: p Enter's
// key-down, r the same with the auto-repeat flag (bit 30), U Enter's key-up,
// x the key-up of another key (Space). Before one of them, # makes it the
// keypad's Enter (bit 24), ! has Alt down (WM_SYSKEYDOWN or WM_SYSKEYUP,
// Alt in the thread's key state), ^ Ctrl and + Shift down in that state.
// Through the probe form's answer for Enter as it is now: S and H the form
// shown with Enter up or down, a and A an activation with it up or down, m
// and M the end of the window's menu loop, e and E the end of a move or size
// by its frame, each with Enter up or down.
// Want, one letter per Enter key-down: c it clicked Ok, - it was swallowed,
// = it went on as a plain key, clicking nothing.
struct TKeyCase {
  const char* name;
  const char* events;
  const char* want;
};

void RunKeyCases(const TKeyCase* begin, const TKeyCase* end) {
  for (const TKeyCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    const TThreadKeys keys;
    TProbeForm form(kTestLayout);
    form.BindAll();
    const HWND edit = form.ed_X->Handle();
    ::SetFocus(edit);
    std::string got;
    bool keypad = false;
    int modifier = 0;
    for (const char* e = c->events; *e; ++e) {
      switch (*e) {
        case '#': keypad = true; continue;
        case '!': modifier = VK_MENU; continue;
        case '^': modifier = VK_CONTROL; continue;
        case '+': modifier = VK_SHIFT; continue;
        case 'S':
        case 'H':
          form.EnterDown = *e == 'H';
          form.Show();
          ::SetFocus(edit);
          break;
        case 'a':
        case 'A':
          form.EnterDown = *e == 'A';
          ::SendMessageW(form.Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
          break;
        case 'm':
        case 'M':
          form.EnterDown = *e == 'M';
          ::SendMessageW(form.Handle(), WM_EXITMENULOOP, FALSE, 0);
          break;
        case 'e':
        case 'E':
          form.EnterDown = *e == 'E';
          ::SendMessageW(form.Handle(), WM_EXITSIZEMOVE, 0, 0);
          break;
        case 'p':
        case 'r':
        case 'U':
        case 'x': {
          const bool up = *e == 'U' || *e == 'x';
          const bool alt = modifier == VK_MENU;
          MSG msg = KeyMessage(edit, *e == 'x' ? VK_SPACE : VK_RETURN,
                               alt ? (up ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (up ? WM_KEYUP : WM_KEYDOWN));
          if (*e == 'r') msg.lParam |= LPARAM{1} << 30;
          if (keypad) msg.lParam |= LPARAM{1} << 24;
          if (alt) msg.lParam |= LPARAM{1} << 29;
          if (modifier) TThreadKeys::Set(modifier, true);
          const int clicks = form.OkClicks;
          const bool consumed = form.PreTranslateMessage(msg);
          if (modifier) TThreadKeys::Set(modifier, false);
          // As GetMessage leaves the thread's state once it has read the message.
          if (*e != 'x') TThreadKeys::Set(VK_RETURN, !up);
          if (!up) got += form.OkClicks > clicks ? 'c' : consumed ? '-' : '=';
          break;
        }
        default: FAIL() << "unknown event " << *e;
      }
      keypad = false;
      modifier = 0;
    }
    EXPECT_EQ(c->want, got) << c->events;
    PumpMessages();
  }
}

// Once Enter's key-down has been seen, further key-downs click nothing until
// its own key-up comes, in whichever message the key-up arrives. The second
// key-down of a case has its auto-repeat flag clear, as a repeat looks after
// something set the key up behind the form's back.
TEST(FormDialogKeys, EnterHeldUntilItsKeyUpIsSeen) {
  const TKeyCase cases[] = {
      {"plain key-up", "ppUp", "c-c"},
      {"let go while Alt is down", "pp!Up", "c-c"},
      {"Alt+Enter's key-down holds it too", "!pp!Up", "--c"},
      {"Ctrl+Enter's key-down holds it too", "^ppUp", "=-c"},
      {"Shift+Enter's key-down holds it too", "+ppUp", "=-c"},
      {"another key's key-up ends nothing", "ppxp", "c--"},
      {"a repeat that clicks nothing holds it too", "rpUp", "--c"},
      {"keypad held over a press of the main Enter: its repeat with the flag clear does not click", "p#rU#p", "c--"},
      {"keypad held while the main Enter is pressed and let go", "#prU#p#Up", "c--c"},
      {"main pressed and let go, then the keypad's: two clicks", "pU#p", "cc"},
  };
  RunKeyCases(std::begin(cases), std::end(cases));
}

// The moments before any key message and after one that went elsewhere: the
// form reads Enter as it is now, which no test can press without typing into
// whatever window is in front, so the probe form answers for it. Under Wine
// the thread's own key state is brought up to date by then as well, so only
// this tells the key as it is now from the thread's state.
TEST(FormDialogKeys, EnterAsItIsNowAtShowAndActivation_Seam) {
  const TKeyCase cases[] = {
      {"shown with Enter up: a press clicks", "Sp", "c"},
      {"held since show: a key-down with its flag clear does not click", "HpUp", "-c"},
      {"a hold from show time is ended by the keypad's key-up", "H#r#Up", "-c"},
      {"let go in another window, which the thread's own state does not know", "pap", "cc"},
      {"still down at the activation", "pAp", "c-"},
      {"up at an activation: the keypad's hold ends too", "#pa#p", "cc"},
      {"down at an activation, then the keypad's key-up, as when it closed what the main one started", "pA#Up", "cc"},
      {"a press, the end of a menu loop with Enter up, a press", "pmp", "cc"},
      {"a press, the end of a move or size with Enter up, a press", "pep", "cc"},
      {"still down at the end of a menu loop: still held", "pMp", "c-"},
      {"still down at the end of a move or size: still held", "pEp", "c-"},
      {"held since show, still down at the end of a menu loop, then let go", "HMpUp", "-c"},
      {"down at an activation with no hold before, as when a dialog of what Start started is closed with Enter", "SAp",
       "-"},
      {"down at the end of a menu loop with no hold before", "SMpUp", "-c"},
      {"down at the end of a move or size with no hold before", "SEpUp", "-c"},
  };
  RunKeyCases(std::begin(cases), std::end(cases));
}

// Shown without activation, as a caller may ask, the window takes neither
// the activation nor the focus until it is activated; an Enter held when it
// was shown is still held then.
TEST(FormShow, WithoutActivationWaitsForItsActivation) {
  const TThreadKeys keys;
  TProbeForm other(kTestLayout);
  other.BindAll();
  other.Show();
  ASSERT_EQ(other.Handle(), ::GetActiveWindow());
  TProbeForm form(kTestLayout);
  form.BindAll();
  form.EnterDown = true;
  form.Show(SW_SHOWNOACTIVATE);
  PumpMessages();
  EXPECT_TRUE(::IsWindowVisible(form.Handle()));
  EXPECT_EQ(other.Handle(), ::GetActiveWindow()) << "showing it activated it";
  EXPECT_FALSE(::IsChild(form.Handle(), ::GetFocus())) << "showing it gave it the focus";

  ::SetActiveWindow(form.Handle());
  EXPECT_EQ(form.Handle(), ::GetActiveWindow());
  EXPECT_EQ(form.ed_X->Handle(), ::GetFocus());
  MSG enter = KeyMessage(form.ed_X->Handle(), VK_RETURN);
  EXPECT_TRUE(form.PreTranslateMessage(enter));
  EXPECT_EQ(0, form.OkClicks) << "the Enter held since show time clicked";
  MSG enterUp = KeyMessage(form.ed_X->Handle(), VK_RETURN, WM_KEYUP);
  form.PreTranslateMessage(enterUp);
  EXPECT_TRUE(form.PreTranslateMessage(enter));
  EXPECT_EQ(1, form.OkClicks);
  form.PreTranslateMessage(enterUp);
  PumpMessages();
}

// How often a window was asked to select: the edit's own procedure, counted.
int GSelections = 0;
WNDPROC GEditProcedure = nullptr;
LRESULT CALLBACK CountingSelections(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == EM_SETSEL) ++GSelections;
  return ::CallWindowProcW(GEditProcedure, window, message, wParam, lParam);
}

// Whichever way the caller asks it to come up, the field has its whole text
// selected once it has the focus: at once for a window that opens active,
// at its activation or its restoring for one that does not. Opening active,
// the activation inside ShowWindow focuses the field and selects; Show itself
// then leaves the selection as it is. Made again, it had Wine's edit scroll a
// long text once more and paint the field a second time.
TEST(FormShow, SelectsTheFieldOnceAsItOpens) {
  const struct {
    const char* name;
    std::optional<int> show;
    bool opensFocused;
  } cases[] = {
      {"as the caller did not ask", std::nullopt, true},
      {"normal", SW_SHOWNORMAL, true},
      {"maximised", SW_SHOWMAXIMIZED, true},
      {"without activation, then activated", SW_SHOWNOACTIVATE, false},
      {"minimised, then restored", SW_SHOWMINIMIZED, false},
      {"minimised without activation, then restored", SW_SHOWMINNOACTIVE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TProbeForm form(kTestLayout);
    form.BindAll();
    form.ed_X->SetText(L"some text");
    const HWND field = form.ed_X->Handle();
    GSelections = 0;
    GEditProcedure = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingSelections)));
    form.Show(c.show);
    PumpMessages();
    ::SetWindowLongPtrW(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GEditProcedure));
    EXPECT_EQ(c.opensFocused ? 1 : 0, GSelections);
    EXPECT_EQ(c.opensFocused, field == ::GetFocus());
    if (::IsIconic(form.Handle())) ::ShowWindow(form.Handle(), SW_RESTORE);
    if (::GetActiveWindow() != form.Handle()) ::SetActiveWindow(form.Handle());
    PumpMessages();
    ASSERT_EQ(field, ::GetFocus());
    DWORD start = 1, end = 0;
    ::SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(0u, start);
    EXPECT_EQ(9u, end) << "the whole text is selected";
  }
}

// Shown minimised, as a caller may ask, the window is active, yet keys typed
// at it must not reach a button: it is only a taskbar button. Windows gives
// it no focus, and a key then goes to the active window as WM_SYSKEYDOWN;
// Wine puts the focus on the window itself, and the key comes as WM_KEYDOWN.
TEST(FormShow, MinimisedAndActiveHoldsNoFocus) {
  TProbeForm form(kTestLayout);
  form.BindAll();
  form.Show(SW_SHOWMINIMIZED);
  PumpMessages();
  ASSERT_TRUE(::IsIconic(form.Handle()));
  ASSERT_EQ(form.Handle(), ::GetActiveWindow());
  const HWND focus = ::GetFocus();
  EXPECT_FALSE(::IsChild(form.Handle(), focus)) << "a control of the minimised window has the focus";
  for (const WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}}) {
    MSG down = focus ? KeyMessage(focus, key) : KeyMessage(form.Handle(), key, WM_SYSKEYDOWN);
    form.PreTranslateMessage(down);
    MSG up = focus ? KeyMessage(focus, key, WM_KEYUP) : KeyMessage(form.Handle(), key, WM_SYSKEYUP);
    form.PreTranslateMessage(up);
  }
  EXPECT_EQ(0, form.OkClicks) << "Enter typed at the minimised window clicked";
  EXPECT_EQ(0, form.CancelClicks) << "Esc typed at the minimised window clicked";
  // Nor does the dialog manager take any key: a mnemonic ("&Ok" typed as o,
  // plain or with Alt) or Tab and Space would press a button nobody sees.
  // With no focus Windows hands such keys to the active window; they are
  // addressed to a button here, where Wine's dialog manager too would act
  // on them (a seam for what Windows does).
  const struct {
    UINT message;
    WPARAM key;
  } keys[] = {{WM_KEYDOWN, VK_TAB}, {WM_CHAR, L' '}, {WM_CHAR, L'o'}, {WM_SYSCHAR, L'o'}};
  for (const auto& k : keys) {
    MSG msg = KeyMessage(form.b_Cancel->Handle(), k.key, k.message);
    EXPECT_FALSE(form.PreTranslateMessage(msg)) << "the dialog manager took key " << k.key << " while minimised";
  }
  PumpMessages();
  EXPECT_EQ(0, form.OkClicks) << "a mnemonic typed at the minimised window clicked";
  // Restored, it takes the focus and Enter again.
  ::ShowWindow(form.Handle(), SW_RESTORE);
  PumpMessages();
  EXPECT_EQ(form.ed_X->Handle(), ::GetFocus());
  PumpMessages();
}

// The focus message the frame gets while minimised gives no control the
// focus. Wine puts the focus on a minimised frame, and Windows may as well;
// a control of it would then take keys that edit the field unseen. Wine
// refuses SetFocus for a control of a minimised window, so the form's own
// request is watched, and the message sent as the system would send it.
TEST(FormShow, FocusMessageWhileMinimisedFocusesNoControl_Seam) {
  const struct {
    const char* name;
    int show;
    bool focusesTheField;
  } cases[] = {
      {"normal: the first control", SW_SHOWNORMAL, true},
      {"minimised and active: none", SW_SHOWMINIMIZED, false},
      {"minimised, not active: none", SW_SHOWMINNOACTIVE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TProbeForm form(kTestLayout);
    form.BindAll();
    form.Show(c.show);
    PumpMessages();
    form.FocusAsked.clear();
    ::SendMessageW(form.Handle(), WM_SETFOCUS, 0, 0);
    EXPECT_EQ(c.focusesTheField ? std::vector<HWND>{form.ed_X->Handle()} : std::vector<HWND>{}, form.FocusAsked);
    PumpMessages();
  }
}

// Restored or maximised while active with no focus in it, the window takes
// the focus itself: its activation came while it was minimised and gave it
// none, and no documented message brings one now. Wine happens to set the
// focus on restoring, so the size messages alone are sent here: minimised,
// then the case's.
TEST(FormShow, RestoredWhileActiveTakesTheFocus_Seam) {
  const struct {
    const char* name;
    std::vector<WPARAM> sizes;  // after SIZE_MINIMIZED, the focus taken away
    bool focused;
  } cases[] = {
      {"restored", {SIZE_RESTORED}, true},
      {"maximised", {SIZE_MAXIMIZED}, true},
      {"minimised", {SIZE_MINIMIZED}, false},
      // Told of other windows meanwhile, it is still minimised.
      {"restored after another window maximised", {SIZE_MAXHIDE, SIZE_RESTORED}, true},
      {"restored after another window restored", {SIZE_MAXSHOW, SIZE_RESTORED}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TProbeForm form(kTestLayout);
    form.BindAll();
    form.Show();
    PumpMessages();
    ASSERT_EQ(form.Handle(), ::GetActiveWindow());
    ::SendMessageW(form.Handle(), WM_SIZE, SIZE_MINIMIZED, 0);
    ::SetFocus(nullptr);
    ASSERT_EQ(nullptr, ::GetFocus());
    for (const WPARAM size : c.sizes) ::SendMessageW(form.Handle(), WM_SIZE, size, MAKELPARAM(300, 80));
    EXPECT_EQ(c.focused ? form.ed_X->Handle() : nullptr, ::GetFocus());
    PumpMessages();
  }
}

TEST(VarnelWindow, RealLayoutResourceBuildsTheWindow) {
  // This test program has no "-Renamed" twin, so Start is disabled and Exit default.
  Tf_Varnel form(nullptr);
  EXPECT_NO_THROW(form.CheckFieldsBound());
  EXPECT_EQ(L"Varnel", form.Caption());
  RECT client{};
  ::GetClientRect(form.Handle(), &client);
  EXPECT_EQ(::MulDiv(626, form.Dpi(), 96), client.right);
  EXPECT_EQ(::MulDiv(89, form.Dpi(), 96), client.bottom);
  EXPECT_EQ(L"Commandline passed to this program", form.l_Commandline->Caption());
  EXPECT_EQ(0, form.b_Start->Caption().find(L"Start forms_tests-Renamed.exe"));
  EXPECT_FALSE(form.b_Start->Enabled());
  EXPECT_TRUE(form.b_Start->Default());
  EXPECT_TRUE(form.b_exit->Default());
  EXPECT_TRUE(form.b_exit->Cancel());
  EXPECT_TRUE(ShowsAsDefault(form.b_exit));
  EXPECT_FALSE(ShowsAsDefault(form.b_Start));
  EXPECT_EQ(L"Exit", form.b_exit->Caption());
  struct Expected {
    const TControl* control;
    const wchar_t* windowClass;
    TBounds design;
  };
  const Expected controls[] = {
      {form.ed_Commandline, L"Edit", {8, 24, 609, 23}},
      {form.b_Start, L"Button", {8, 56, 529, 25}},
      {form.b_exit, L"Button", {544, 56, 75, 25}},
  };
  for (const Expected& e : controls) {
    SCOPED_TRACE(e.control->Name());
    wchar_t cls[32]{};
    ::GetClassNameW(e.control->Handle(), cls, 32);
    EXPECT_EQ(0, ::_wcsicmp(e.windowClass, cls)) << cls;
    const TBounds want = ScaleBounds(e.design, form.Dpi());
    const RECT got = ClientRectOf(e.control->Handle());
    EXPECT_EQ(want, (TBounds{got.left, got.top, got.right - got.left, got.bottom - got.top}));
  }
}

}  // namespace
