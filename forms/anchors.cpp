#include "anchors.h"

#include <cstdint>

int ScaleForDpi(int designValue, int dpi) {
  const std::int64_t product = static_cast<std::int64_t>(designValue) * dpi;
  const std::int64_t half = kDesignDpi / 2;
  return static_cast<int>(product >= 0 ? (product + half) / kDesignDpi : -((-product + half) / kDesignDpi));
}

TBounds ScaleBounds(const TBounds& design, int dpi) {
  const int left = ScaleForDpi(design.Left, dpi);
  const int top = ScaleForDpi(design.Top, dpi);
  return {left, top, ScaleForDpi(design.Left + design.Width, dpi) - left,
          ScaleForDpi(design.Top + design.Height, dpi) - top};
}

namespace {

struct TSpan {
  int Start, Length;
};

// One axis: start and length of the control, given which of its two sides are
// anchored, the scaled design parent length and the parent's length now.
TSpan AnchorAxis(int start, int length, bool nearSide, bool farSide, int designParent, int parent) {
  const int farGap = designParent - (start + length);
  if (nearSide && farSide) {
    const int stretched = parent - start - farGap;
    return {start, stretched > 0 ? stretched : 0};
  }
  if (farSide) return {parent - farGap - length, length};
  if (nearSide) return {start, length};
  // Neither side: the centre keeps its proportional place.
  if (designParent <= 0) return {start, length};
  const long long centre2 = 2LL * start + length;
  const long long moved = centre2 * parent / designParent;
  return {static_cast<int>((moved - length) / 2), length};
}

}  // namespace

TBounds AnchoredBounds(const TBounds& design, TAnchors anchors, TExtent designClient, TExtent client, int dpi) {
  const TBounds scaled = ScaleBounds(design, dpi);
  const TSpan x = AnchorAxis(scaled.Left, scaled.Width, (anchors & akLeft) != 0, (anchors & akRight) != 0,
                             ScaleForDpi(designClient.Width, dpi), client.Width);
  const TSpan y = AnchorAxis(scaled.Top, scaled.Height, (anchors & akTop) != 0, false,
                             ScaleForDpi(designClient.Height, dpi), client.Height);
  return {x.Start, y.Start, x.Length, y.Length};
}
