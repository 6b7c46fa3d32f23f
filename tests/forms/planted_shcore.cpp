// Stands in for shcore.dll in a folder outside the system folder. Its monitor
// DPI is one that no screen of these tests has, so a form laid out at it shows
// that this library was taken instead of the system's.
#include <windows.h>

constexpr UINT kPlantedDpi = 168;

extern "C" __declspec(dllexport) HRESULT WINAPI GetDpiForMonitor(HMONITOR, int, UINT* dpiX, UINT* dpiY) {
  *dpiX = kPlantedDpi;
  *dpiY = kPlantedDpi;
  return S_OK;
}
