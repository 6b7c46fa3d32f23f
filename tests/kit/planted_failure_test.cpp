// Planted beside the kit's programs by scripts/kit-under-wine.sh, to show
// that the runner counts a pass, reports a skip with its reason and a
// failure by name, and exits with non-zero on it.
#include <gtest/gtest.h>

TEST(Planted, Passes) { EXPECT_EQ(2, 1 + 1); }

TEST(Planted, Skips) { GTEST_SKIP() << "planted skip"; }

TEST(Planted, Fails) { EXPECT_EQ(3, 1 + 1) << "planted failure"; }
