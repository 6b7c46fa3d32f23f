// The form's face and the label's background are the button-face colour
// (clBtnFace), and the text is the window-text colour (clWindowText). Under
// Wine the window colour is white and the face a light grey: close, but not
// equal, so a form or label painted with the window brush fails here. The
// text colours are equal in every default scheme, so the test sets them apart.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "gdi_handles.h"
#include "probe_form.h"
#include "w_Varnel.h"

namespace {

using probe::kTestLayout;
using probe::TProbeForm;

COLORREF BrushColour(HBRUSH brush) {
  LOGBRUSH logBrush{};
  if (::GetObjectW(brush, sizeof logBrush, &logBrush) != sizeof logBrush) return CLR_INVALID;
  return logBrush.lbColor;
}

// A 32-bit bitmap selected into a memory DC, first filled with a colour that
// no one paints with, so that unpainted pixels show.
class TCanvas {
public:
  TCanvas(int width, int height) : FWidth(width), FHeight(height) {
    const TWindowDC screen(nullptr);
    FDC = ::CreateCompatibleDC(screen.Get());
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    FBitmap = ::CreateDIBSection(FDC, &info, DIB_RGB_COLORS, &FBits, nullptr, 0);
    FOld = ::SelectObject(FDC, FBitmap);
    const RECT all{0, 0, width, height};
    const HBRUSH magenta = ::CreateSolidBrush(RGB(255, 0, 255));
    ::FillRect(FDC, &all, magenta);
    ::DeleteObject(magenta);
    ::SetBkColor(FDC, RGB(255, 0, 255));
    ::SetTextColor(FDC, RGB(255, 0, 255));
  }
  ~TCanvas() {
    ::SelectObject(FDC, FOld);
    ::DeleteObject(FBitmap);
    ::DeleteDC(FDC);
  }
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  HDC DC() const { return FDC; }
  COLORREF Pixel(int x, int y) const {
    ::GdiFlush();
    const DWORD bgr = static_cast<const DWORD*>(FBits)[y * FWidth + x];
    return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
  }
  // The colour most pixels have: a label's background, around its text.
  COLORREF MostCommon() const {
    std::map<COLORREF, int> counts;
    for (int y = 0; y < FHeight; ++y)
      for (int x = 0; x < FWidth; ++x) ++counts[Pixel(x, y)];
    COLORREF best = CLR_INVALID;
    int most = 0;
    for (const auto& [colour, count] : counts)
      if (count > most) {
        best = colour;
        most = count;
      }
    return best;
  }

private:
  int FWidth, FHeight;
  HDC FDC = nullptr;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FOld = nullptr;
  void* FBits = nullptr;
};

// One system colour changed for the test's lifetime. The default scheme
// draws window text and button text alike, so a control whose text took the
// wrong one would pass unseen.
class TChangedSysColour {
public:
  TChangedSysColour(int index, COLORREF colour) : FIndex(index), FSaved(::GetSysColor(index)) {
    ::SetSysColors(1, &FIndex, &colour);
  }
  ~TChangedSysColour() { ::SetSysColors(1, &FIndex, &FSaved); }
  TChangedSysColour(const TChangedSysColour&) = delete;
  TChangedSysColour& operator=(const TChangedSysColour&) = delete;

private:
  int FIndex;
  COLORREF FSaved;
};

struct TColouredControl {
  const char* name;
  HWND control;
  UINT message;
};

void ExpectFaceColours(HWND form, const TColouredControl (&controls)[3]) {
  const TChangedSysColour windowText(COLOR_WINDOWTEXT, ::GetSysColor(COLOR_BTNTEXT) ^ RGB(0x20, 0x60, 0xA0));
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  const COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
  ASSERT_NE(face, ::GetSysColor(COLOR_WINDOW)) << "the test cannot tell the two brushes apart";
  ASSERT_NE(text, ::GetSysColor(COLOR_BTNTEXT)) << "the test cannot tell the two text colours apart";

  // The class brush by the "index + 1" convention, which follows a change of
  // the system colours.
  EXPECT_EQ(COLOR_BTNFACE + 1, static_cast<int>(::GetClassLongPtrW(form, GCLP_HBRBACKGROUND)));
  {
    RECT client{};
    ::GetClientRect(form, &client);
    TCanvas canvas(client.right, client.bottom);
    ::SendMessageW(form, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.DC()), 0);
    EXPECT_EQ(face, canvas.Pixel(client.right - 2, client.bottom - 2)) << "the form's own face";
  }

  for (const TColouredControl& c : controls) {
    SCOPED_TRACE(c.name);
    TCanvas canvas(4, 4);
    const auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(form, c.message, reinterpret_cast<WPARAM>(canvas.DC()), reinterpret_cast<LPARAM>(c.control)));
    // The form leaves these to DefWindowProc. Wine hands out one shared
    // brush per system colour: the handle and the colour both say which.
    EXPECT_EQ(::GetSysColorBrush(COLOR_BTNFACE), brush);
    EXPECT_EQ(face, BrushColour(brush));
    EXPECT_EQ(face, ::GetBkColor(canvas.DC()));
    EXPECT_EQ(text, ::GetTextColor(canvas.DC()));
  }
}

// What the label looks like: painted into a bitmap by the control itself.
// Sized to its caption, it is one cell of text, filled with the background
// colour that WM_CTLCOLORSTATIC set on the DC; the brush shows only where a
// label is wider than its text, hence the checks of both above.
void ExpectLabelPaintedOnFace(HWND label) {
  RECT r{};
  ::GetClientRect(label, &r);
  ASSERT_GT(r.right, 0);
  TCanvas canvas(r.right, r.bottom);
  ::SendMessageW(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT | PRF_ERASEBKGND);
  EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), canvas.MostCommon());
}

TEST(FormColours, FaceAndLabelBackgroundAreButtonFace) {
  TProbeForm form(kTestLayout);
  form.BindAll();
  const TColouredControl controls[] = {
      {"label", form.l_X->Handle(), WM_CTLCOLORSTATIC},
      {"Ok button", form.b_Ok->Handle(), WM_CTLCOLORBTN},
      {"Cancel button", form.b_Cancel->Handle(), WM_CTLCOLORBTN},
  };
  ExpectFaceColours(form.Handle(), controls);
  ExpectLabelPaintedOnFace(form.l_X->Handle());
}

TEST(FormColours, TheRealWindowIsButtonFace) {
  Tf_Varnel form(nullptr);
  const TColouredControl controls[] = {
      {"l_Commandline", form.l_Commandline->Handle(), WM_CTLCOLORSTATIC},
      {"b_Start", form.b_Start->Handle(), WM_CTLCOLORBTN},
      {"b_exit", form.b_exit->Handle(), WM_CTLCOLORBTN},
  };
  ExpectFaceColours(form.Handle(), controls);
  ExpectLabelPaintedOnFace(form.l_Commandline->Handle());
}

}  // namespace
