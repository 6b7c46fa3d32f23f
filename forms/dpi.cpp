#include "dpi.h"

#include "dyn_api.h"
#include "gdi_handles.h"

int WindowDpi(HWND window) {
  if (DynApi().GetDpiForWindow && window) {
    const UINT dpi = DynApi().GetDpiForWindow(window);
    if (dpi != 0) return static_cast<int>(dpi);
  }
  // Windows 7 and 8: one DPI for the whole session.
  const TWindowDC screen(nullptr);
  const int dpi = screen.Get() ? ::GetDeviceCaps(screen.Get(), LOGPIXELSX) : 0;
  return dpi > 0 ? dpi : 96;
}

SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi) {
  RECT rect{0, 0, clientWidth, clientHeight};
  // The frame of a per-monitor aware window must be measured at its own DPI,
  // not at the system DPI that AdjustWindowRectEx assumes.
  if (!DynApi().AdjustWindowRectExForDpi ||
      !DynApi().AdjustWindowRectExForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi)))
    ::AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  return {rect.right - rect.left, rect.bottom - rect.top};
}
