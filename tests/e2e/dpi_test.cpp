// One start at 144 DPI. Wine reads the system DPI from the user's LogPixels
// value when a process starts, so the value is set for this test only.
// Windows takes a changed LogPixels only at the next sign-in, so there the
// case cannot be made from inside a test and is skipped; the appearance
// tests then check whatever DPI the monitor has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "varnel_rig.h"

namespace e2e {
namespace {

class VarnelAt144Dpi : public testing::Test {
protected:
  void SetUp() override {
    if (!RunningUnderWine()) {
      GTEST_SKIP() << "needs Wine: only Wine takes a changed LogPixels at the next process start";
    }
    FLogPixels = std::make_unique<TUserRegistryDword>(L"Control Panel\\Desktop", L"LogPixels", 144);
  }
  // Restored in TearDown, which runs after a failed assertion as well.
  void TearDown() override { FLogPixels.reset(); }

  // Varnel has read the value once its window is there: put it back at once,
  // before anything that might fail or crash, so that later starts (and
  // later tests in this prefix) get the usual DPI again.
  void StartedWithTheValueRead() {
    if (FLogPixels) FLogPixels->Restore();
  }

private:
  std::unique_ptr<TUserRegistryDword> FLogPixels;
};

// Design value at 96 DPI times 1.5, with one unit of rounding either way.
void ExpectScaled(int design, int seen, const char* what) {
  EXPECT_LE(std::abs(design * 3 / 2 - seen), 1) << what << ": design " << design << ", seen " << seen;
}

TEST_F(VarnelAt144Dpi, WindowAndControlsScaleByOneAndAHalf) {
  TVarnelRig rig(L"Tool.exe", true);
  const bool started = rig.StartQuoted(L"/open a.txt");
  StartedWithTheValueRead();
  ASSERT_TRUE(started);
  // DpiOf cannot tell here: Wine 8 answers GetDpiForWindow for another
  // process's window with the DPI this process started with, 96.
  const SIZE client = ClientSizeOf(rig.Window());
  ExpectScaled(626, client.cx, "client width");
  ExpectScaled(89, client.cy, "client height");

  struct TCase {
    const char* name;
    int id;
    TRect design;  // Width -1: the label's width follows its text
  };
  const TCase cases[] = {
      {"label", kLabelId, {8, 8, -1, 15}},
      {"field", kEditId, {8, 24, 609, 23}},
      {"Start", kStartId, {8, 56, 529, 25}},
      {"Exit", kExitId, {544, 56, 75, 25}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TRect r = ClientRectOf(rig.Control(c.id));
    ExpectScaled(c.design.Left, r.Left, "left");
    ExpectScaled(c.design.Top, r.Top, "top");
    if (c.design.Width >= 0) {
      ExpectScaled(c.design.Width, r.Width, "width");
    }
    ExpectScaled(c.design.Height, r.Height, "height");
  }
  EXPECT_EQ(L"/open a.txt", TextOf(rig.Control(kEditId)));
}

}  // namespace
}  // namespace e2e
