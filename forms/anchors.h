#pragma once
// Anchor arithmetic, free of any window: where a control goes when its parent's
// client area changes size or DPI. Every result is computed afresh from the
// 96-DPI design values, so repeated resizing never drifts through rounding.

struct TBounds {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TBounds& o) const {
    return Left == o.Left && Top == o.Top && Width == o.Width && Height == o.Height;
  }
  bool operator!=(const TBounds& o) const { return !(*this == o); }
};

struct TExtent {
  int Width = 0, Height = 0;
};

// Every control is anchored to the top, and to the left, the right or both
// (the layout refuses any other set). No bottom: every control keeps its
// distance to the top, so the window grows downwards into empty face.
enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4 };
using TAnchors = unsigned;

// Design values are for 96 DPI and scaled with MulDiv(value, dpi, kDesignDpi).
constexpr int kDesignDpi = 96;

// Scales edges, not sizes, so that neighbouring controls stay flush.
TBounds ScaleBounds(const TBounds& design, int dpi);

// design: the control's bounds at 96 DPI within a parent whose client area
// measured designClient at 96 DPI. client: the parent's client area now, in
// pixels at dpi. A side that is anchored keeps its distance to that side of
// the parent; anchored left and right, the control stretches.
TBounds AnchoredBounds(const TBounds& design, TAnchors anchors, TExtent designClient, TExtent client, int dpi);
