// What the user sees when the window opens at 96 DPI, and how it follows a
// change of its width.
#include <gtest/gtest.h>

#include "varnel_rig.h"

namespace e2e {
namespace {

struct TVisibleCount {
  DWORD ProcessId;
  int Count;
};

BOOL CALLBACK CountVisible(HWND w, LPARAM param) {
  auto* count = reinterpret_cast<TVisibleCount*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(w, &pid);
  if (pid == count->ProcessId && ::IsWindowVisible(w)) ++count->Count;
  return TRUE;
}

struct TControlWant {
  const char* name;
  int id;
  const wchar_t* className;
  const wchar_t* text;  // null: not checked here
  TRect rect;           // Width -1: only "fits its text" is checked
  bool enabled;
  bool isDefault;
};

void ExpectControl(HWND window, const TControlWant& want) {
  SCOPED_TRACE(want.name);
  const HWND c = ::GetDlgItem(window, want.id);
  ASSERT_NE(nullptr, c) << "no child with this ID";
  EXPECT_EQ(std::wstring(want.className), ClassOf(c));
  if (want.text) {
    EXPECT_EQ(std::wstring(want.text), TextOf(c));
  }
  const TRect r = ClientRectOf(c);
  EXPECT_EQ(want.rect.Left, r.Left);
  EXPECT_EQ(want.rect.Top, r.Top);
  if (want.rect.Width >= 0) {
    EXPECT_EQ(want.rect.Width, r.Width);
  } else {
    // The label sizes itself to its caption in whatever font Wine offers.
    EXPECT_GT(r.Width, 100);
    EXPECT_LE(r.Left + r.Width, ClientSizeOf(window).cx);
  }
  EXPECT_EQ(want.rect.Height, r.Height);
  EXPECT_EQ(want.enabled, ::IsWindowEnabled(c) != FALSE);
  EXPECT_TRUE(::IsWindowVisible(c));
  if (want.className == std::wstring(L"Button")) {
    EXPECT_EQ(want.isDefault, IsDefaultButton(c));
  }
}

TEST(MainWindow, CaptionClientSizeAndControlsAt96Dpi) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"/open a.txt"));
  const HWND w = rig.Window();
  EXPECT_EQ(L"Varnel", TextOf(w));
  EXPECT_EQ(nullptr, ::GetParent(w)) << "main window must be top-level";
  const LONG style = ::GetWindowLongW(w, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_THICKFRAME) << "a normal window can be resized";
  EXPECT_TRUE(style & WS_SYSMENU);
  // An unowned window without the tool-window style gets its own taskbar
  // button; there is no hidden application window in front of it.
  EXPECT_EQ(nullptr, ::GetWindow(w, GW_OWNER));
  EXPECT_FALSE(::GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  TVisibleCount visible{rig.Instance().ProcessId, 0};
  ::EnumWindows(CountVisible, reinterpret_cast<LPARAM>(&visible));
  EXPECT_EQ(1, visible.Count) << "the main window is the only visible top-level window";
  const SIZE client = ClientSizeOf(w);
  EXPECT_EQ(626, client.cx);
  EXPECT_EQ(89, client.cy);

  const TControlWant controls[] = {
      {"label", kLabelId, L"Static", L"Commandline passed to this program", {8, 8, -1, 15}, true, false},
      {"field", kEditId, L"Edit", L"/open a.txt", {8, 24, 609, 23}, true, false},
      {"Start", kStartId, L"Button", L"Start Tool-Renamed.exe", {8, 56, 529, 25}, true, true},
      {"Exit", kExitId, L"Button", L"Exit", {544, 56, 75, 25}, true, false},
  };
  for (const TControlWant& c : controls) ExpectControl(w, c);
}

TEST(MainWindow, ChildrenComeInTabOrder) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  const int order[] = {kLabelId, kEditId, kStartId, kExitId};
  HWND child = ::GetWindow(rig.Window(), GW_CHILD);
  for (const int id : order) {
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(id, ::GetDlgCtrlID(child));
    child = ::GetWindow(child, GW_HWNDNEXT);
  }
  EXPECT_EQ(nullptr, child) << "no further children";
}

TEST(MainWindow, StartButtonNamesTargetAndFollowsItsPresence) {
  struct TCase {
    const char* name;
    const wchar_t* exeName;
    bool withTarget;
    const wchar_t* caption;
  };
  const TCase cases[] = {
      {"target present", L"Tool.exe", true, L"Start Tool-Renamed.exe"},
      {"target missing", L"Tool.exe", false, L"Start Tool-Renamed.exe"},
      {"only the last dot counts", L"my.tool.exe", true, L"Start my.tool-Renamed.exe"},
      {"missing, two dots", L"my.tool.exe", false, L"Start my.tool-Renamed.exe"},
      {"ampersand kept in the caption", L"T&ool.exe", true, L"Start T&ool-Renamed.exe"},
      {"doubled ampersand kept", L"T&&ool.exe", true, L"Start T&&ool-Renamed.exe"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVarnelRig rig(c.exeName, c.withTarget);
    ASSERT_TRUE(rig.StartQuoted(L"-x"));
    const HWND start = rig.Control(kStartId);
    const HWND exit = rig.Control(kExitId);
    EXPECT_EQ(std::wstring(c.caption), TextOf(start));
    EXPECT_EQ(c.withTarget, ::IsWindowEnabled(start) != FALSE);
    EXPECT_TRUE(::IsWindowEnabled(exit));
    // Exactly one button looks like the default: Start, or Exit in its stead.
    EXPECT_EQ(c.withTarget, IsDefaultButton(start));
    EXPECT_EQ(!c.withTarget, IsDefaultButton(exit));
  }
}

TEST(MainWindow, WidthChangeStretchesFieldAndStartAndMovesExit) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  const HWND w = rig.Window();
  RECT frame{};
  ::GetWindowRect(w, &frame);
  const int deltas[] = {150, -100};
  for (const int d : deltas) {
    SCOPED_TRACE(d);
    ASSERT_TRUE(::SetWindowPos(w, nullptr, 0, 0, frame.right - frame.left + d, frame.bottom - frame.top,
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    ASSERT_TRUE(WaitUntil([&] { return ClientSizeOf(w).cx == 626 + d; })) << ClientSizeOf(w).cx;
    EXPECT_EQ(89, ClientSizeOf(w).cy);
    // The layout follows WM_SIZE inside Varnel's thread; allow it to land.
    const HWND exitButton = rig.Control(kExitId);
    WaitUntil([&] { return ClientRectOf(exitButton).Left == 544 + d; }, std::chrono::milliseconds(3000));
    const TRect label = ClientRectOf(rig.Control(kLabelId));
    const TRect edit = ClientRectOf(rig.Control(kEditId));
    const TRect start = ClientRectOf(rig.Control(kStartId));
    const TRect exit = ClientRectOf(exitButton);
    EXPECT_EQ(8, label.Left);
    EXPECT_EQ(8, label.Top);
    EXPECT_EQ(15, label.Height);
    EXPECT_EQ(8, edit.Left);
    EXPECT_EQ(24, edit.Top);
    EXPECT_EQ(609 + d, edit.Width);
    EXPECT_EQ(23, edit.Height);
    EXPECT_EQ(8, start.Left);
    EXPECT_EQ(56, start.Top);
    EXPECT_EQ(529 + d, start.Width);
    EXPECT_EQ(25, start.Height);
    EXPECT_EQ(544 + d, exit.Left);
    EXPECT_EQ(56, exit.Top);
    EXPECT_EQ(75, exit.Width);
    EXPECT_EQ(25, exit.Height);
  }
}

}  // namespace
}  // namespace e2e
