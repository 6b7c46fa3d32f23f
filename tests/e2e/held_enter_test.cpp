// Enter starts the target on a press, not for as long as it is held, and an
// Enter carried over from whatever started Varnel starts nothing.
#include <gtest/gtest.h>

#include "varnel_rig.h"

namespace e2e {
namespace {

constexpr std::chrono::milliseconds kQuiet{1500};

// Leaves both Enter keys up whatever happened in the test.
struct TEnterReleasedAtEnd {
  ~TEnterReleasedAtEnd() {
    TVarnelRig::SendKeyEvent(VK_RETURN, true, true);
    TVarnelRig::SendKeyEvent(VK_RETURN, true);
  }
};

constexpr TKeyStroke kMainDown{VK_RETURN, false, false};
constexpr TKeyStroke kMainUp{VK_RETURN, true, false};
constexpr TKeyStroke kKeypadDown{VK_RETURN, false, true};
constexpr TKeyStroke kKeypadUp{VK_RETURN, true, true};

TEST(HeldEnter, HeldInTheFieldLaunchesOnce) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  ASSERT_TRUE(rig.BringToFront());
  TEnterReleasedAtEnd release;
  rig.HoldKey(VK_RETURN, 5, true);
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
  rig.HoldKey(VK_RETURN, 5, true);
  EXPECT_EQ(1u, rig.WaitForRecords(1).size());
  ::Sleep(static_cast<DWORD>(kQuiet.count()));
  EXPECT_EQ(1u, rig.Records().size()) << "the repeats of a held Enter launched again";
}

// The two Enter keys share one key state: the main one let go while the
// keypad's is held clears it, and the keypad's next repeat looks fresh.
TEST(HeldEnter, KeypadEnterHeldOverAPressOfTheMainOneLaunchesOnce) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  TEnterReleasedAtEnd release;
  rig.HoldStrokes({kKeypadDown, kKeypadDown, kMainDown, kMainUp, kKeypadDown, kKeypadDown, kKeypadUp});
  EXPECT_EQ(1u, rig.WaitForRecords(1).size());
  ::Sleep(static_cast<DWORD>(kQuiet.count()));
  EXPECT_EQ(1u, rig.Records().size()) << "the keypad's Enter launched again after the main one was let go";
}

// Enter held in Varnel and let go in another window: the key-up never
// reaches Varnel, so only its coming back to the front can end the hold, and
// the next press launches. On Windows the thread's own key state still says
// down by then, and only the key as it is now says up; Wine brings the
// thread's state up to date on the way, so there the form test
// EnterAsItIsNowAtShowAndActivation_Seam tells the two apart.
TEST(HeldEnter, LetGoInAnotherWindowTheNextPressLaunches) {
  TVarnelRig rig(L"Tool.exe", true);
  TVarnelRig other(L"Other.exe", false);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  TEnterReleasedAtEnd release;
  rig.HoldKey(VK_RETURN, 3, false);
  ASSERT_EQ(1u, rig.WaitForRecords(1).size());
  // Opened while Enter is down, the other window holds it from show time:
  // a key-down that reaches it clicks nothing there.
  ASSERT_TRUE(other.StartQuoted(L"-o"));
  TVarnelRig::SendKeyEvent(VK_RETURN, true);
  rig.PressKey(VK_RETURN);
  EXPECT_EQ(2u, rig.WaitForRecords(2).size()) << "the press after coming back only ended a hold";
  ::Sleep(static_cast<DWORD>(kQuiet.count()));
  EXPECT_EQ(2u, rig.Records().size());
  EXPECT_FALSE(other.WaitForExit(0, std::chrono::milliseconds(0))) << "Enter closed the other window";
}

// The caller was started with Enter, which is still down when Varnel's window
// comes up. Under Wine the first key-down the new process sees does not carry
// the auto-repeat flag, so only the state read at show time can tell.
TEST(HeldEnter, CarriedOverFromTheCallerLaunchesNothingUntilReleased) {
  TVarnelRig rig(L"Tool.exe", true);
  TEnterReleasedAtEnd release;
  TVarnelRig::SendKeyEvent(VK_RETURN, false);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  ASSERT_TRUE(rig.BringToFront());
  rig.HoldKey(VK_RETURN, 4, true);
  ::Sleep(static_cast<DWORD>(kQuiet.count()));
  EXPECT_TRUE(rig.Records().empty()) << "an Enter held since before the window launched the target";
  EXPECT_FALSE(rig.WaitForExit(0, std::chrono::milliseconds(0)));
  // Once released, the next press works.
  rig.PressKey(VK_RETURN);
  EXPECT_EQ(1u, rig.WaitForRecords(1).size());
}

// With the target missing, Exit is what Enter clicks; a carried-over Enter
// must not close the window before it has been seen either.
TEST(HeldEnter, CarriedOverDoesNotCloseWhenTargetMissing) {
  TVarnelRig rig(L"Tool.exe", false);
  TEnterReleasedAtEnd release;
  TVarnelRig::SendKeyEvent(VK_RETURN, false);
  ASSERT_TRUE(rig.StartQuoted(L"-x"));
  ASSERT_TRUE(rig.BringToFront());
  rig.HoldKey(VK_RETURN, 3, true);
  EXPECT_FALSE(rig.WaitForExit(0, kQuiet)) << "a carried-over Enter closed the window";
  rig.PressKey(VK_RETURN);
  ASSERT_TRUE(rig.WaitForExit());
  EXPECT_EQ(0u, rig.ExitCode());
}

}  // namespace
}  // namespace e2e
