#include "anchors.h"

#include <windows.h>

TBounds ScaleBounds(const TBounds& design, int dpi) {
  const int left = ::MulDiv(design.Left, dpi, kDesignDpi);
  const int top = ::MulDiv(design.Top, dpi, kDesignDpi);
  return {left, top, ::MulDiv(design.Left + design.Width, dpi, kDesignDpi) - left,
          ::MulDiv(design.Top + design.Height, dpi, kDesignDpi) - top};
}

TBounds AnchoredBounds(const TBounds& design, TAnchors anchors, TExtent designClient, TExtent client, int dpi) {
  TBounds placed = ScaleBounds(design, dpi);
  const int rightGap = ::MulDiv(designClient.Width, dpi, kDesignDpi) - (placed.Left + placed.Width);
  if ((anchors & akRight) == 0) return placed;
  if ((anchors & akLeft) != 0) {
    const int stretched = client.Width - placed.Left - rightGap;
    placed.Width = stretched > 0 ? stretched : 0;
  } else {
    placed.Left = client.Width - rightGap - placed.Width;
  }
  return placed;
}
