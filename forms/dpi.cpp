#include "dpi.h"

#include "dyn_api.h"
#include "gdi_handles.h"
#include "ui_libraries.h"

int WindowDpi(HWND window) {
  if (DynApi().GetDpiForWindow && window) {
    const UINT dpi = DynApi().GetDpiForWindow(window);
    if (dpi != 0) return static_cast<int>(dpi);
  }
  // Windows 8.1 up to 10 1511 run the exe per-monitor aware ("true/pm") but
  // have no GetDpiForWindow: the system DPI would lay out a window that opens
  // on a monitor of another scale wrongly until it moves. Asked only here, so
  // that shcore is never loaded where GetDpiForWindow answers.
  if (window && ShcoreApi().GetDpiForMonitor) {
    UINT dpiX = 0;
    UINT dpiY = 0;
    const HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (SUCCEEDED(ShcoreApi().GetDpiForMonitor(monitor, TShcoreApi::kEffectiveDpi, &dpiX, &dpiY)) && dpiX != 0)
      return static_cast<int>(dpiX);
  }
  // Windows 7 and 8: one DPI for the whole session.
  const TWindowDC screen(nullptr);
  const int dpi = screen.Get() ? ::GetDeviceCaps(screen.Get(), LOGPIXELSX) : 0;
  return dpi > 0 ? dpi : 96;
}

SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi) {
  RECT rect{0, 0, clientWidth, clientHeight};
  // The frame of a per-monitor aware window must be measured at its own DPI,
  // not at the system DPI that AdjustWindowRectEx assumes. Before Windows 10
  // 1607 there is no ...ForDpi, but the frame keeps the system DPI there too.
  if (!DynApi().AdjustWindowRectExForDpi ||
      !DynApi().AdjustWindowRectExForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi)))
    ::AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  return {rect.right - rect.left, rect.bottom - rect.top};
}
