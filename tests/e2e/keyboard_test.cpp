// Real key presses (SendInput) on the foreground window: Enter, Esc, Tab,
// typing, and the accelerator that an "&" in the target's name creates.
#include <gtest/gtest.h>

#include "varnel_rig.h"

namespace e2e {
namespace {

// Negative checks need a quiet spell long enough for a launch to show.
constexpr std::chrono::milliseconds kQuiet{1500};

TEST(Keyboard, EnterInFieldLaunchesPresentTargetAndWindowStays) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"/open a.txt"));
  rig.PressKey(VK_RETURN);
  const auto records = rig.WaitForRecords(1);
  ASSERT_EQ(1u, records.size()) << "Enter did not launch the target";
  EXPECT_EQ(L" /open a.txt", SplitProgramToken(records[0].CommandLine).Rest) << records[0].CommandLine;
  EXPECT_FALSE(rig.WaitForExit(0, kQuiet)) << "the window must stay open after a launch";
  EXPECT_TRUE(::IsWindow(rig.Window()));
}

TEST(Keyboard, EnterAndEscCloseWhenTargetMissing) {
  struct TCase {
    const char* name;
    WORD vk;
  };
  const TCase cases[] = {{"Enter", VK_RETURN}, {"Esc", VK_ESCAPE}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVarnelRig rig(L"Tool.exe", false);
    ASSERT_TRUE(rig.StartQuoted(L"-x"));
    rig.PressKey(c.vk);
    ASSERT_TRUE(rig.WaitForExit());
    EXPECT_EQ(0u, rig.ExitCode());
  }
}

TEST(Keyboard, EscClosesWithoutLaunchingWhenTargetPresent) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  rig.PressKey(VK_ESCAPE);
  ASSERT_TRUE(rig.WaitForExit());
  EXPECT_EQ(0u, rig.ExitCode());
  ::Sleep(static_cast<DWORD>(kQuiet.count()));
  EXPECT_TRUE(rig.Records().empty());
}

// Tab goes field, Start, Exit; Shift+Tab the other way. Coming back into the
// field selects its whole text.
TEST(Keyboard, TabOrderBothWaysReselectsFieldText) {
  struct TCase {
    const char* name;
    bool backwards;
  };
  const TCase cases[] = {{"Tab", false}, {"Shift+Tab", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVarnelRig rig(L"Tool.exe", true);
    ASSERT_TRUE(rig.StartQuoted(L"/open a.txt"));
    const HWND edit = rig.Control(kEditId);
    ASSERT_TRUE(rig.BringToFront());
    ASSERT_TRUE(rig.WaitForFocus(edit));
    // Move the caret so that a new selection on re-entry can be seen.
    ::SendMessageW(edit, EM_SETSEL, 2, 2);
    const HWND forwards[] = {rig.Control(kStartId), rig.Control(kExitId), edit};
    const HWND backwards[] = {rig.Control(kExitId), rig.Control(kStartId), edit};
    for (const HWND next : c.backwards ? backwards : forwards) {
      if (c.backwards) {
        rig.PressChord(VK_SHIFT, VK_TAB);
      } else {
        rig.PressKey(VK_TAB);
      }
      EXPECT_TRUE(rig.WaitForFocus(next)) << "focus is on ID " << ::GetDlgCtrlID(rig.FocusedControl());
    }
    const DWORD sel = SelectionOf(edit);
    EXPECT_EQ(0, LOWORD(sel));
    EXPECT_EQ(11, HIWORD(sel)) << "tabbing back selects the whole text";
  }
}

TEST(Keyboard, EnterOnFocusedExitClosesEvenWithStartEnabled) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  rig.PressKey(VK_TAB);
  rig.PressKey(VK_TAB);
  ASSERT_TRUE(rig.WaitForFocus(rig.Control(kExitId)));
  rig.PressKey(VK_RETURN);
  ASSERT_TRUE(rig.WaitForExit());
  EXPECT_EQ(0u, rig.ExitCode());
  ::Sleep(static_cast<DWORD>(kQuiet.count()));
  EXPECT_TRUE(rig.Records().empty()) << "Enter on Exit must not launch";
}

// Enter and Esc act only without a modifier; with Ctrl or Shift held they
// neither launch nor close. Ctrl+Esc, Alt+Esc and Ctrl+Shift+Esc are left
// out: Windows takes them for the Start menu, window switching and the Task
// Manager before any program sees them. Ctrl with Esc is covered below.
TEST(Keyboard, EnterAndEscWithModifierDoNothing) {
  struct TCase {
    const char* name;
    WORD modifier, vk;
  };
  const TCase cases[] = {
      {"Ctrl+Enter", VK_CONTROL, VK_RETURN},
      {"Shift+Enter", VK_SHIFT, VK_RETURN},
      {"Shift+Esc", VK_SHIFT, VK_ESCAPE},
      {"right Shift+Esc", VK_RSHIFT, VK_ESCAPE},
  };
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    rig.PressChord(c.modifier, c.vk);
  }
  ::Sleep(static_cast<DWORD>(kQuiet.count()));
  EXPECT_TRUE(rig.Records().empty()) << "a modified Enter must not launch";
  EXPECT_FALSE(rig.WaitForExit(0, std::chrono::milliseconds(0))) << "a modified key must not close";
  EXPECT_EQ(L"-x", TextOf(rig.Control(kEditId)));
  // The plain keys still work afterwards.
  rig.PressKey(VK_RETURN);
  EXPECT_EQ(1u, rig.WaitForRecords(1).size());
  rig.PressKey(VK_ESCAPE);
  ASSERT_TRUE(rig.WaitForExit());
  EXPECT_EQ(0u, rig.ExitCode());
}

// Esc while the window's thread believes Ctrl is down, without a real Ctrl+Esc
// that would open the Start menu on Windows: this thread shares Varnel's input
// state for a moment, marks Ctrl as held in it and posts Esc to the field.
// The key's path through Varnel's message loop is the real one; only the
// keyboard state is put there rather than typed.
TEST(Keyboard, EscWithCtrlHeldDoesNotClose_Seam) {
  struct TCase {
    const char* name;
    BYTE heldKey;  // 0: none
    bool closes;
  };
  const TCase cases[] = {
      {"Ctrl held", VK_CONTROL, false},
      {"nothing held, the control: the posted Esc does close", 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVarnelRig rig(L"Tool.exe", true);
    ASSERT_TRUE(rig.StartQuoted(L"-x"));
    ASSERT_TRUE(rig.BringToFront());
    const DWORD self = ::GetCurrentThreadId();
    const DWORD varnel = rig.Instance().ThreadId;
    ASSERT_TRUE(::AttachThreadInput(self, varnel, TRUE)) << "error " << ::GetLastError();
    BYTE saved[256] = {};
    ::GetKeyboardState(saved);
    BYTE held[256] = {};
    if (c.heldKey) held[c.heldKey] = 0x80;
    EXPECT_TRUE(::SetKeyboardState(held));
    const HWND edit = rig.Control(kEditId);
    const UINT scan = ::MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC);
    ::PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, static_cast<LPARAM>(1 | (scan << 16)));
    ::PostMessageW(edit, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(1 | (scan << 16) | 0xC0000000u));
    // The state must stay until Varnel has taken the key. A sent message
    // would overtake the posted ones, so give them the quiet spell instead.
    const bool closed = rig.WaitForExit(0, kQuiet);
    ::SetKeyboardState(saved);
    ::AttachThreadInput(self, varnel, FALSE);
    EXPECT_EQ(c.closes, closed);
    EXPECT_TRUE(rig.Records().empty()) << "Esc must never launch";
  }
}

// The whole text is selected when the field gets the focus other than by a
// click; a click into the field of an inactive window puts the caret there.
TEST(Keyboard, ClickIntoInactiveWindowsFieldSelectsNothing) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"/open a.txt"));
  ASSERT_TRUE(rig.StartQuoted(L"-other"));
  // Both may open at the same default place: put the second one below the
  // first, as far down as the window is high at whatever DPI.
  RECT first{};
  ::GetWindowRect(rig.Window(0), &first);
  ASSERT_TRUE(::SetWindowPos(rig.Window(1), nullptr, first.left, first.bottom + Scaled(16, DpiOf(rig.Window(0))), 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER));
  ASSERT_TRUE(rig.BringToFront(1));
  const HWND edit = rig.Control(kEditId, 0);
  EXPECT_NE(rig.Window(0), ::GetForegroundWindow());
  const TRect field = ClientRectOf(edit);
  rig.ClickAt(edit, {field.Width / 2, field.Height / 2});
  EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == rig.Window(0); })) << "the click did not activate";
  EXPECT_TRUE(rig.WaitForFocus(edit));
  const DWORD sel = SelectionOf(edit);
  EXPECT_EQ(LOWORD(sel), HIWORD(sel)) << "a click leaves a caret, not a selection";
  // Tabbing away and back selects the whole text again.
  rig.PressKey(VK_TAB);
  ASSERT_TRUE(rig.WaitForFocus(rig.Control(kStartId)));
  rig.PressChord(VK_SHIFT, VK_TAB);
  ASSERT_TRUE(rig.WaitForFocus(edit));
  EXPECT_EQ(MAKELONG(0, 11), static_cast<LONG>(SelectionOf(edit)));
}

TEST(Keyboard, EnterOnFocusedStartLaunches) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  rig.PressKey(VK_TAB);
  ASSERT_TRUE(rig.WaitForFocus(rig.Control(kStartId)));
  rig.PressKey(VK_RETURN);
  EXPECT_EQ(1u, rig.WaitForRecords(1).size());
}

TEST(Keyboard, TypedTextReplacesSelectionAndIsLaunched) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"/open a.txt"));
  const HWND edit = rig.Control(kEditId);
  rig.TypeText(L"-new 42");
  EXPECT_TRUE(WaitUntil([&] { return TextOf(edit) == L"-new 42"; }))
      << "field shows " << testing::PrintToString(TextOf(edit));
  rig.PressKey(VK_RETURN);
  const auto records = rig.WaitForRecords(1);
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(L" -new 42", SplitProgramToken(records[0].CommandLine).Rest) << records[0].CommandLine;
}

// "T&ool-Renamed.exe" on the button makes O its accelerator.
TEST(Keyboard, AmpersandInTargetNameGivesStartAnAccelerator) {
  struct TCase {
    const char* name;
    int tabsFirst;  // how far the focus moves before the key
    bool withAlt;
  };
  const TCase cases[] = {
      {"Alt+O in the field", 0, true},
      {"O alone on the focused Exit button", 2, false},
      {"O alone on the focused Start button", 1, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVarnelRig rig(L"T&ool.exe", true);
    ASSERT_TRUE(rig.StartQuoted(L"-x"));
    EXPECT_EQ(L"Start T&ool-Renamed.exe", TextOf(rig.Control(kStartId)));
    for (int i = 0; i < c.tabsFirst; ++i) rig.PressKey(VK_TAB);
    if (c.tabsFirst) {
      ASSERT_TRUE(rig.WaitForFocus(rig.Control(c.tabsFirst == 1 ? kStartId : kExitId)));
    }
    if (c.withAlt) {
      rig.PressChord(VK_MENU, 'O');
    } else {
      rig.PressKey('O');
    }
    const auto records = rig.WaitForRecords(1);
    ASSERT_EQ(1u, records.size()) << "the accelerator did not click Start";
    EXPECT_EQ(L" -x", SplitProgramToken(records[0].CommandLine).Rest);
    EXPECT_TRUE(SamePath(rig.TargetPath(), SplitProgramToken(records[0].CommandLine).Program))
        << records[0].CommandLine;
    EXPECT_EQ(L"-x", TextOf(rig.Control(kEditId)));
  }
}

TEST(Keyboard, AcceleratorLetterTypesIntoFocusedField) {
  TVarnelRig rig(L"T&ool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  const HWND edit = rig.Control(kEditId);
  rig.PressKey('O');
  EXPECT_TRUE(WaitUntil([&] { return TextOf(edit) == L"o"; }))
      << "field shows " << testing::PrintToString(TextOf(edit));
  ::Sleep(static_cast<DWORD>(kQuiet.count()));
  EXPECT_TRUE(rig.Records().empty()) << "a plain letter in the field must not click Start";
}

// "T&&ool" shows one "&" and underlines nothing, so O is no accelerator.
TEST(Keyboard, DoubledAmpersandGivesNoAccelerator) {
  TVarnelRig rig(L"T&&ool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  rig.PressChord(VK_MENU, 'O');
  ::Sleep(static_cast<DWORD>(kQuiet.count()));
  EXPECT_TRUE(rig.Records().empty()) << "Alt+O must not click Start";
  EXPECT_FALSE(rig.WaitForExit(0, std::chrono::milliseconds(0)));
  // Start itself still works.
  rig.PressKey(VK_RETURN);
  EXPECT_EQ(1u, rig.WaitForRecords(1).size());
}

}  // namespace
}  // namespace e2e
