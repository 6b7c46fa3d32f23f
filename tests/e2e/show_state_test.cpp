// Varnel comes up as the program that starts it asks through its
// STARTUPINFO, except hidden: a window nobody sees would never end. Under
// Wine only what Varnel passes to ShowWindow counts, since Wine keeps no
// first-call rule; the forms test ShowState.EndsAsTheCallerAsked_Seam plays
// that rule.
#include <gtest/gtest.h>

#include "varnel_rig.h"

namespace e2e {
namespace {

constexpr std::chrono::milliseconds kQuiet{1500};

std::wstring CmdPath() {
  wchar_t system[MAX_PATH + 1] = {};
  const UINT n = ::GetSystemDirectoryW(system, MAX_PATH + 1);
  return std::wstring(system, n < MAX_PATH + 1 ? n : 0) + L"\\cmd.exe";
}

TEST(CallerShowState, AskedMinimisedWithoutActivationComesUpSo) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartShown(L"-x", SW_SHOWMINNOACTIVE, false));
  EXPECT_TRUE(WaitUntil([&] { return ::IsIconic(rig.Window()) != FALSE; })) << "the window is not minimised";
  EXPECT_NE(rig.Window(), ::GetForegroundWindow()) << "the window was activated";
  EXPECT_TRUE(::IsIconic(rig.Window()));
}

TEST(CallerShowState, AskedWithoutActivationComesUpInTheBackground) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartShown(L"-x", SW_SHOWNOACTIVATE, false));
  ::Sleep(static_cast<DWORD>(kQuiet.count()));
  EXPECT_FALSE(::IsIconic(rig.Window()));
  EXPECT_NE(rig.Window(), ::GetForegroundWindow()) << "the window was activated";
  // Brought to the front, it takes Enter as any window does.
  rig.PressKey(VK_RETURN);
  EXPECT_EQ(1u, rig.WaitForRecords(1).size());
}

TEST(CallerShowState, AskedHiddenComesUpVisibleAndTakesEnter) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartShown(L"-x", SW_HIDE, true));
  EXPECT_TRUE(::IsWindowVisible(rig.Window()));
  EXPECT_FALSE(::IsIconic(rig.Window()));
  ASSERT_TRUE(rig.BringToFront());
  rig.PressKey(VK_RETURN);
  EXPECT_EQ(1u, rig.WaitForRecords(1).size());
  ::Sleep(static_cast<DWORD>(kQuiet.count()));
  EXPECT_EQ(1u, rig.Records().size());
}

// cmd's start hands its /min on as the STARTUPINFO's show state, as a
// shortcut set to run minimised does.
TEST(CallerShowState, StartMinThroughCmdComesUpMinimised) {
  const struct {
    const char* name;
    const wchar_t* options;
    bool minimised;
  } cases[] = {
      {"start /min", L"/min ", true},
      {"plain start", L"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TVarnelRig rig(L"Tool.exe", true);
    ASSERT_TRUE(
        rig.StartThrough(L"\"" + CmdPath() + L"\" /c start " + c.options + L"\"\" \"" + rig.ExePath() + L"\" -x"));
    if (c.minimised) {
      EXPECT_TRUE(WaitUntil([&] { return ::IsIconic(rig.Window()) != FALSE; })) << "the window is not minimised";
    } else {
      ::Sleep(static_cast<DWORD>(kQuiet.count()));
      EXPECT_FALSE(::IsIconic(rig.Window())) << "the window is minimised";
    }
    EXPECT_EQ(L"-x", TextOf(rig.Control(kEditId)));
  }
}

}  // namespace
}  // namespace e2e
