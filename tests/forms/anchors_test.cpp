#include "anchors.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>

// Found by GoogleTest through argument-dependent lookup, so not in a namespace.
void PrintTo(const TBounds& b, std::ostream* os) {
  *os << "{" << b.Left << "," << b.Top << " " << b.Width << "x" << b.Height << "}";
}

namespace {

TEST(ScaleBounds, ScalesEdgesSoNeighboursStayFlush) {
  // Start ends at 537 and Exit begins at 544: the gap of 7 scales to 10.5.
  const TBounds start = ScaleBounds({8, 56, 529, 25}, 144);
  const TBounds exit = ScaleBounds({544, 56, 75, 25}, 144);
  EXPECT_EQ((TBounds{12, 84, 794, 38}), start);
  EXPECT_EQ((TBounds{816, 84, 113, 38}), exit);
  EXPECT_EQ(::MulDiv(537, 144, 96), start.Left + start.Width);
}

TEST(AnchoredBounds, Table) {
  const TExtent design{626, 89};
  struct Case {
    const char* name;
    TBounds bounds;
    TAnchors anchors;
    TExtent client;
    int dpi;
    TBounds want;
  };
  const Case cases[] = {
      {"design size: unchanged", {8, 24, 609, 23}, akLeft | akTop | akRight, {626, 89}, 96, {8, 24, 609, 23}},
      {"left+right stretches", {8, 24, 609, 23}, akLeft | akTop | akRight, {826, 89}, 96, {8, 24, 809, 23}},
      {"left+right shrinks", {8, 56, 529, 25}, akLeft | akTop | akRight, {426, 89}, 96, {8, 56, 329, 25}},
      {"narrow window", {8, 56, 529, 25}, akLeft | akTop | akRight, {100, 89}, 96, {8, 56, 3, 25}},
      {"never below zero width", {8, 56, 529, 25}, akLeft | akTop | akRight, {50, 89}, 96, {8, 56, 0, 25}},
      {"right only moves", {544, 56, 75, 25}, akTop | akRight, {826, 89}, 96, {744, 56, 75, 25}},
      {"right only, narrower", {544, 56, 75, 25}, akTop | akRight, {300, 89}, 96, {218, 56, 75, 25}},
      {"left+top stays", {8, 8, 200, 15}, akLeft | akTop, {900, 300}, 96, {8, 8, 200, 15}},
      {"taller window: top anchored stays",
       {8, 56, 529, 25},
       akLeft | akTop | akRight,
       {626, 300},
       96,
       {8, 56, 529, 25}},
      {"144 dpi at scaled design size", {8, 24, 609, 23}, akLeft | akTop | akRight, {939, 134}, 144, {12, 36, 914, 35}},
      {"144 dpi, exit at scaled design size", {544, 56, 75, 25}, akTop | akRight, {939, 134}, 144, {816, 84, 113, 38}},
      {"144 dpi, widened by 100", {544, 56, 75, 25}, akTop | akRight, {1039, 134}, 144, {916, 84, 113, 38}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, AnchoredBounds(c.bounds, c.anchors, design, c.client, c.dpi));
  }
}

TEST(AnchoredBounds, RepeatedResizingDoesNotDrift) {
  const TBounds design{544, 56, 75, 25};
  TBounds last{};
  for (int width = 300; width <= 1300; width += 37)
    last = AnchoredBounds(design, akTop | akRight, {626, 89}, {width, 89}, 120);
  const TBounds back = AnchoredBounds(design, akTop | akRight, {626, 89}, {::MulDiv(626, 120, 96), 89}, 120);
  EXPECT_EQ(ScaleBounds(design, 120), back);
  EXPECT_NE(back, last);
}

}  // namespace
