#pragma once
#include <windows.h>

#include "unique_handle.h"

struct TFontTraits {
  using type = HFONT;
  static HFONT Invalid() noexcept { return nullptr; }
  static void Close(HFONT h) noexcept { ::DeleteObject(h); }
};
using TFontHandle = TUnique<TFontTraits>;

// A window's device context from GetDC (the screen's for a null window),
// given back with ReleaseDC.
class TWindowDC {
public:
  explicit TWindowDC(HWND window) : FWindow(window), FDC(::GetDC(window)) {}
  ~TWindowDC() {
    if (FDC) ::ReleaseDC(FWindow, FDC);
  }
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;
  HDC Get() const { return FDC; }

private:
  HWND FWindow;
  HDC FDC;
};
