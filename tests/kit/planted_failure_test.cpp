// Planted beside the kit's programs by scripts/kit-under-wine.sh, to show
// that the runner counts a pass, reports a skip with its reason and each
// failure by name, a crash and a test that never ends among them, and exits
// with non-zero on them.
#include <windows.h>
#include <gtest/gtest.h>

TEST(Planted, Passes) { EXPECT_EQ(2, 1 + 1); }

TEST(Planted, Skips) { GTEST_SKIP() << "planted skip"; }

TEST(Planted, Fails) { EXPECT_EQ(3, 1 + 1) << "planted failure"; }

// A crash ends the process with its exception code, which cmd reads as a
// negative number.
TEST(Planted, Crashes) { __builtin_trap(); }

// Ended by the time limit the runner sets (VARNEL_TEST_TIME_LIMIT).
TEST(Planted, Hangs) { ::Sleep(INFINITE); }
