// What the user sees when the window opens, and how it follows a change of
// its width. The layout is given in 96-DPI design units; the expectations are
// scaled to the DPI the window reports, so they hold on any monitor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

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

// At 96 DPI the design values are exact. Elsewhere each edge is rounded on
// its own, so a width may differ from the scaled width by one.
int Tolerance(int dpi) { return dpi == 96 ? 0 : 1; }

#define EXPECT_SCALED(design, seen, dpi)                            \
  EXPECT_LE(std::abs(Scaled(design, dpi) - (seen)), Tolerance(dpi)) \
      << #seen << " is " << (seen) << ", design " << (design) << " at " << (dpi) << " DPI"

void ExpectControl(HWND window, const TControlWant& want) {
  SCOPED_TRACE(want.name);
  const int dpi = DpiOf(window);
  const HWND c = ::GetDlgItem(window, want.id);
  ASSERT_NE(nullptr, c) << "no child with this ID";
  EXPECT_EQ(std::wstring(want.className), ClassOf(c));
  if (want.text) {
    EXPECT_EQ(std::wstring(want.text), TextOf(c));
  }
  const TRect r = ClientRectOf(c);
  EXPECT_SCALED(want.rect.Left, r.Left, dpi);
  EXPECT_SCALED(want.rect.Top, r.Top, dpi);
  if (want.rect.Width >= 0) {
    EXPECT_SCALED(want.rect.Width, r.Width, dpi);
  } else {
    // The label sizes itself to its caption in whatever font the system offers.
    EXPECT_GT(r.Width, Scaled(100, dpi));
    EXPECT_LE(r.Left + r.Width, ClientSizeOf(window).cx);
  }
  EXPECT_SCALED(want.rect.Height, r.Height, dpi);
  EXPECT_EQ(want.enabled, ::IsWindowEnabled(c) != FALSE);
  EXPECT_TRUE(::IsWindowVisible(c));
  if (want.className == std::wstring(L"Button")) {
    EXPECT_EQ(want.isDefault, IsDefaultButton(c));
  }
}

TEST(MainWindow, CaptionClientSizeAndControlsAtTheWindowsDpi) {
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
  const int dpi = DpiOf(w);
  const SIZE client = ClientSizeOf(w);
  EXPECT_SCALED(626, client.cx, dpi);
  EXPECT_SCALED(89, client.cy, dpi);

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

INPUT MouseAt(POINT screen, DWORD flags) {
  // Absolute positions go over the whole desktop in 0..65535, rounded up so
  // that the system's rounding down lands on the pixel.
  const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN), top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int width = ::GetSystemMetrics(SM_CXVIRTUALSCREEN), height = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = static_cast<LONG>((static_cast<LONGLONG>(screen.x - left) * 65536 + width - 1) / width);
  in.mi.dy = static_cast<LONG>((static_cast<LONGLONG>(screen.y - top) * 65536 + height - 1) / height);
  in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  return in;
}

// Drags the right border sideways as the user widens the window. A size set
// from outside would not do: Windows takes it in this process's pixels, but
// Wine 8 scales it as if the window were at 96 DPI.
void DragRightBorder(HWND w, int dx) {
  RECT frame{};
  ::GetWindowRect(w, &frame);
  const POINT grip{frame.right - 2, (frame.top + frame.bottom) / 2};
  const HWND there = ::WindowFromPoint(grip);
  ASSERT_EQ(w, there) << "nothing dragged: " << DescribeWindow(there) << " covers the border";
  DWORD_PTR hit = 0;
  ::SendMessageTimeoutW(w, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y), SMTO_ABORTIFHUNG, 5000, &hit);
  ASSERT_EQ(static_cast<DWORD_PTR>(HTRIGHT), hit) << "the point is not on the right border";
  std::vector<INPUT> inputs{MouseAt(grip, 0), MouseAt(grip, MOUSEEVENTF_LEFTDOWN)};
  constexpr int kSteps = 5;
  for (int step = 1; step <= kSteps; ++step) inputs.push_back(MouseAt({grip.x + dx * step / kSteps, grip.y}, 0));
  inputs.push_back(MouseAt({grip.x + dx, grip.y}, MOUSEEVENTF_LEFTUP));
  for (INPUT& in : inputs) {
    ASSERT_EQ(1u, ::SendInput(1, &in, sizeof in)) << "SendInput refused the mouse";
    ::Sleep(30);  // the sizing loop runs in Varnel's thread
  }
}

TEST(MainWindow, WidthChangeStretchesFieldAndStartAndMovesExit) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  const HWND w = rig.Window();
  const int dpi = DpiOf(w);
  const SIZE opened = ClientSizeOf(w);
  // The edges that follow the right edge move by as many pixels as the client
  // area grew; the growth is read back, so a pixel lost in the drag does not
  // matter.
  const int drags[] = {150, -250};  // wider, then narrower than at the start
  for (const int drag : drags) {
    SCOPED_TRACE(drag);
    const int before = ClientSizeOf(w).cx;
    DragRightBorder(w, drag);
    ASSERT_TRUE(WaitUntil([&] { return std::abs(ClientSizeOf(w).cx - (before + drag)) <= 2; }))
        << "the client width is " << ClientSizeOf(w).cx << ", was " << before;
    const int d = ClientSizeOf(w).cx - opened.cx;
    EXPECT_EQ(opened.cy, ClientSizeOf(w).cy);
    // The layout follows WM_SIZE inside Varnel's thread; allow it to land.
    const HWND exitButton = rig.Control(kExitId);
    WaitUntil([&] { return std::abs(ClientRectOf(exitButton).Left - (Scaled(544, dpi) + d)) <= Tolerance(dpi); },
              std::chrono::milliseconds(3000));
    const TRect label = ClientRectOf(rig.Control(kLabelId));
    const TRect edit = ClientRectOf(rig.Control(kEditId));
    const TRect start = ClientRectOf(rig.Control(kStartId));
    const TRect exit = ClientRectOf(exitButton);
    EXPECT_SCALED(8, label.Left, dpi);
    EXPECT_SCALED(8, label.Top, dpi);
    EXPECT_SCALED(15, label.Height, dpi);
    EXPECT_SCALED(8, edit.Left, dpi);
    EXPECT_SCALED(24, edit.Top, dpi);
    EXPECT_SCALED(609, edit.Width - d, dpi);
    EXPECT_SCALED(23, edit.Height, dpi);
    EXPECT_SCALED(8, start.Left, dpi);
    EXPECT_SCALED(56, start.Top, dpi);
    EXPECT_SCALED(529, start.Width - d, dpi);
    EXPECT_SCALED(25, start.Height, dpi);
    EXPECT_SCALED(544, exit.Left - d, dpi);
    EXPECT_SCALED(56, exit.Top, dpi);
    EXPECT_SCALED(75, exit.Width, dpi);
    EXPECT_SCALED(25, exit.Height, dpi);
  }
}

}  // namespace
}  // namespace e2e
