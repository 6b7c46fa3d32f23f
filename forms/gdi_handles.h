#pragma once
#include <windows.h>

#include "unique_handle.h"

struct TFontTraits {
  using type = HFONT;
  static HFONT Invalid() noexcept { return nullptr; }
  static void Close(HFONT h) noexcept { ::DeleteObject(h); }
};
using TFontHandle = TUnique<TFontTraits>;

// A screen device context from GetDC, given back with ReleaseDC.
class TScreenDC {
public:
  TScreenDC() : FDC(::GetDC(nullptr)) {}
  ~TScreenDC() {
    if (FDC) ::ReleaseDC(nullptr, FDC);
  }
  TScreenDC(const TScreenDC&) = delete;
  TScreenDC& operator=(const TScreenDC&) = delete;
  HDC Get() const { return FDC; }

private:
  HDC FDC;
};
