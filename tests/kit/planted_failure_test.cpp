// Planted beside the kit's programs by scripts/kit-under-wine.sh, to show
// that the runner counts a pass, reports a skip with its reason and each
// failure by name, a crash among them, and exits with non-zero on them.
#include <gtest/gtest.h>

TEST(Planted, Passes) { EXPECT_EQ(2, 1 + 1); }

TEST(Planted, Skips) { GTEST_SKIP() << "planted skip"; }

TEST(Planted, Fails) { EXPECT_EQ(3, 1 + 1) << "planted failure"; }

// A crash ends the process with its exception code, which cmd reads as a
// negative number.
TEST(Planted, Crashes) { __builtin_trap(); }
