// Enter starts the target on a press, not for as long as it is held, and an
// Enter carried over from whatever started Varnel starts nothing.
#include <gtest/gtest.h>

#include <vector>

#include "varnel_rig.h"

namespace e2e {
namespace {

constexpr std::chrono::milliseconds kQuiet{1500};

INPUT EnterInput(bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = VK_RETURN;
  in.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

// Key-downs without a key-up in between are what the keyboard's auto-repeat
// delivers.
void SendEnter(int downs, bool thenUp) {
  std::vector<INPUT> inputs(static_cast<size_t>(downs), EnterInput(false));
  if (thenUp) inputs.push_back(EnterInput(true));
  for (INPUT& in : inputs) {
    ASSERT_EQ(1u, ::SendInput(1, &in, sizeof in));
    ::Sleep(30);  // as far apart as repeats come
  }
}

// Leaves the key up whatever happened in the test.
struct TEnterReleasedAtEnd {
  ~TEnterReleasedAtEnd() {
    INPUT up = EnterInput(true);
    ::SendInput(1, &up, sizeof up);
  }
};

TEST(HeldEnter, HeldInTheFieldLaunchesOnce) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  ASSERT_TRUE(rig.BringToFront());
  TEnterReleasedAtEnd release;
  SendEnter(5, true);
  EXPECT_EQ(1u, rig.WaitForRecords(1).size());
  ::Sleep(static_cast<DWORD>(kQuiet.count()));
  EXPECT_EQ(1u, rig.Records().size()) << "the repeats of a held Enter launched again";
}

TEST(HeldEnter, HeldOnTheFocusedStartButtonLaunchesOnce) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  rig.PressKey(VK_TAB);
  ASSERT_TRUE(rig.WaitForFocus(rig.Control(kStartId)));
  TEnterReleasedAtEnd release;
  SendEnter(5, true);
  EXPECT_EQ(1u, rig.WaitForRecords(1).size());
  ::Sleep(static_cast<DWORD>(kQuiet.count()));
  EXPECT_EQ(1u, rig.Records().size()) << "the repeats of a held Enter launched again";
}

// The caller was started with Enter, which is still down when Varnel's window
// comes up. Under Wine the first key-down the new process sees does not carry
// the auto-repeat flag, so only the state read at show time can tell.
TEST(HeldEnter, CarriedOverFromTheCallerLaunchesNothingUntilReleased) {
  TVarnelRig rig(L"Tool.exe", true);
  TEnterReleasedAtEnd release;
  SendEnter(1, false);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  ASSERT_TRUE(rig.BringToFront());
  SendEnter(4, true);
  ::Sleep(static_cast<DWORD>(kQuiet.count()));
  EXPECT_TRUE(rig.Records().empty()) << "an Enter held since before the window launched the target";
  EXPECT_FALSE(rig.WaitForExit(0, std::chrono::milliseconds(0)));
  // Once released, the next press works.
  SendEnter(1, true);
  EXPECT_EQ(1u, rig.WaitForRecords(1).size());
}

// With the target missing, Exit is what Enter clicks; a carried-over Enter
// must not close the window before it has been seen either.
TEST(HeldEnter, CarriedOverDoesNotCloseWhenTargetMissing) {
  TVarnelRig rig(L"Tool.exe", false);
  TEnterReleasedAtEnd release;
  SendEnter(1, false);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  ASSERT_TRUE(rig.BringToFront());
  SendEnter(3, true);
  EXPECT_FALSE(rig.WaitForExit(0, kQuiet)) << "a carried-over Enter closed the window";
  SendEnter(1, true);
  ASSERT_TRUE(rig.WaitForExit());
  EXPECT_EQ(0u, rig.ExitCode());
}

}  // namespace
}  // namespace e2e
