// Every way of closing ends the process with exit code 0, and instances do
// not know about each other.
#include <gtest/gtest.h>

#include <functional>

#include "varnel_rig.h"

namespace e2e {
namespace {

TEST(Lifetime, EveryWayOfClosingExitsWithZero) {
  struct TCase {
    const char* name;
    bool withTarget;
    std::function<void(TVarnelRig&)> close;
  };
  const TCase cases[] = {
      {"Exit clicked", true, [](TVarnelRig& r) { ::PostMessageW(r.Control(kExitId), BM_CLICK, 0, 0); }},
      {"Exit clicked, target missing", false,
       [](TVarnelRig& r) { ::PostMessageW(r.Control(kExitId), BM_CLICK, 0, 0); }},
      {"Esc", true, [](TVarnelRig& r) { r.PressKey(VK_ESCAPE); }},
      {"close box (SC_CLOSE)", true, [](TVarnelRig& r) { ::PostMessageW(r.Window(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"WM_CLOSE", true, [](TVarnelRig& r) { ::PostMessageW(r.Window(), WM_CLOSE, 0, 0); }},
      {"Alt+F4", true, [](TVarnelRig& r) { r.PressChord(VK_MENU, VK_F4); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVarnelRig rig(L"Tool.exe", c.withTarget);
    ASSERT_TRUE(rig.StartQuoted(L"-x"));
    c.close(rig);
    ASSERT_TRUE(rig.WaitForExit()) << "the process did not end";
    EXPECT_EQ(0u, rig.ExitCode());
    EXPECT_TRUE(rig.Records().empty()) << "closing must not launch";
  }
}

TEST(Lifetime, TwoInstancesSideBySideAreIndependent) {
  TVarnelRig rig(L"Tool.exe", true);
  ASSERT_TRUE(rig.StartQuoted(L"first"));
  ASSERT_TRUE(rig.StartQuoted(L"second"));
  ASSERT_NE(rig.Window(0), rig.Window(1));
  EXPECT_EQ(L"first", TextOf(rig.Control(kEditId, 0)));
  EXPECT_EQ(L"second", TextOf(rig.Control(kEditId, 1)));

  ::PostMessageW(rig.Control(kExitId, 0), BM_CLICK, 0, 0);
  ASSERT_TRUE(rig.WaitForExit(0));
  EXPECT_EQ(0u, rig.ExitCode(0));
  EXPECT_FALSE(rig.WaitForExit(1, std::chrono::milliseconds(1000))) << "closing one must leave the other";
  ASSERT_TRUE(::IsWindow(rig.Window(1)));
  EXPECT_EQ(L"second", TextOf(rig.Control(kEditId, 1)));

  // The survivor still works.
  rig.PressKey(VK_RETURN, 1);
  const auto records = rig.WaitForRecords(1);
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(L" second", SplitProgramToken(records[0].CommandLine).Rest);
  rig.PressKey(VK_ESCAPE, 1);
  ASSERT_TRUE(rig.WaitForExit(1));
  EXPECT_EQ(0u, rig.ExitCode(1));
}

}  // namespace
}  // namespace e2e
