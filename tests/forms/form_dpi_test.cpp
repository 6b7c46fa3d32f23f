// A form is laid out for the DPI of its window: GetDpiForWindow where the
// system has it (Windows 10 1607 on), else the monitor's DPI from shcore
// (8.1 up to 10 1511), else the system DPI (7 and 8), and again on every
// WM_DPICHANGED. Wine has all three, at one DPI, so each step of the chain is
// told apart through fakes with DPIs of their own (..._Seam), and the system
// DPI through a child process started at 120 DPI.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "child_process.h"
#include "dpi.h"
#include "dyn_api.h"
#include "dyn_api_restorer.h"
#include "gdi_handles.h"
#include "probe_form.h"
#include "ui_libraries.h"
#include "under_wine.h"
#include "user_registry.h"

namespace {

using probe::ClientRectOf;
using probe::kTestLayout;
using probe::TProbeForm;

struct TFakeDpi {
  UINT WindowDpi = 0;
  int WindowCalls = 0;
  HRESULT MonitorResult = S_OK;
  UINT MonitorDpi = 0;
  int MonitorCalls = 0;
  HMONITOR MonitorAsked = nullptr;
  int TypeAsked = -1;
};
TFakeDpi gFake;

UINT WINAPI FakeGetDpiForWindow(HWND) {
  ++gFake.WindowCalls;
  return gFake.WindowDpi;
}

HRESULT WINAPI FakeGetDpiForMonitor(HMONITOR monitor, int type, UINT* dpiX, UINT* dpiY) {
  ++gFake.MonitorCalls;
  gFake.MonitorAsked = monitor;
  gFake.TypeAsked = type;
  *dpiX = gFake.MonitorDpi;
  *dpiY = gFake.MonitorDpi;
  return gFake.MonitorResult;
}

int SystemDpi() {
  const TWindowDC screen(nullptr);
  return ::GetDeviceCaps(screen.Get(), LOGPIXELSX);
}

LOGFONTW FontOf(HWND window) {
  LOGFONTW font{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

// The caption measured with a font of the test's own making, not the one the
// label holds: a label that kept its old font, or measured with it, differs.
SIZE CaptionExtent(const std::wstring& caption, int fontHeight) {
  const TFontHandle font(::CreateFontW(fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                                       L"Tahoma"));
  const TWindowDC screen(nullptr);
  const HGDIOBJ old = ::SelectObject(screen.Get(), font.Get());
  SIZE extent{};
  ::GetTextExtentPoint32W(screen.Get(), caption.c_str(), static_cast<int>(caption.size()), &extent);
  ::SelectObject(screen.Get(), old);
  return extent;
}

TBounds AsBounds(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

TBounds BoundsOf(HWND control) { return AsBounds(ClientRectOf(control)); }

// Every control's rectangle and font after the form has gone to dpi, with the
// expected rectangles spelled out for kTestLayout at that DPI.
void ExpectLaidOutAt(TProbeForm& form, int dpi, int labelTop, int labelMinHeight, int editTop, int editHeight,
                     int buttonTop, int buttonHeight, int margin, int okRightGap, int cancelWidth) {
  const int fontHeight = ::MulDiv(-12, dpi, 96);
  RECT client{};
  ::GetClientRect(form.Handle(), &client);
  const SIZE caption = CaptionExtent(L"A rather long caption here", fontHeight);
  ASSERT_GT(caption.cx, 0);
  struct TCase {
    const char* name;
    const TControl* control;
    TBounds want;
  };
  const TCase cases[] = {
      {"label: caption-sized", form.l_X, {margin, labelTop, caption.cx, std::max(labelMinHeight, int{caption.cy})}},
      {"edit: stretched", form.ed_X, {margin, editTop, client.right - 2 * margin, editHeight}},
      {"Ok: stretched", form.b_Ok, {margin, buttonTop, client.right - okRightGap - margin, buttonHeight}},
      {"Cancel: at the right edge",
       form.b_Cancel,
       {client.right - margin - cancelWidth, buttonTop, cancelWidth, buttonHeight}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, BoundsOf(c.control->Handle()));
    const LOGFONTW font = FontOf(c.control->Handle());
    EXPECT_EQ(fontHeight, font.lfHeight);
    EXPECT_EQ(std::wstring(L"Tahoma"), font.lfFaceName);
  }
}

TEST(FormDpi, ScalesOnDpiChangeFromDesignValues) {
  TProbeForm form(kTestLayout);
  form.BindAll();
  ASSERT_EQ(96, form.Dpi()) << "the test's numbers are for a start at 96 DPI";
  const int labelWidthAt96 = BoundsOf(form.l_X->Handle()).Width;

  RECT suggested{10, 10, 10 + 500, 10 + 200};
  ::SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(144, form.Dpi());
  RECT window{};
  ::GetWindowRect(form.Handle(), &window);
  EXPECT_EQ((TBounds{10, 10, 500, 200}), AsBounds(window));
  // At 144 DPI: 8 -> 12, 24 -> 36, 50 -> 75; 8 + 15 -> 35, 24 + 23 -> 71 and
  // 50 + 25 -> 113 at the bottom edges; the gaps to the right edge of a
  // 450-pixel design width: 12 for the edit and Cancel, 450 - 312 for Ok.
  ExpectLaidOutAt(form, 144, 12, 23, 36, 35, 75, 38, 12, 138, 114);
  EXPECT_GT(BoundsOf(form.l_X->Handle()).Width, labelWidthAt96);

  // Back at 96 DPI, at the design size: the design values exactly, with no
  // rounding left over from the way through 144.
  RECT frame{0, 0, 300, 80};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(form.Handle(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE)));
  RECT back{20, 20, 20 + frame.right - frame.left, 20 + frame.bottom - frame.top};
  ::SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&back));
  EXPECT_EQ(96, form.Dpi());
  RECT client{};
  ::GetClientRect(form.Handle(), &client);
  EXPECT_EQ(300, client.right);
  ExpectLaidOutAt(form, 96, 8, 15, 24, 23, 50, 25, 8, 92, 76);
  EXPECT_EQ(labelWidthAt96, BoundsOf(form.l_X->Handle()).Width);
}

// Which step of the chain a new form is laid out by, told apart by giving
// each step a DPI of its own.
TEST(FormDpi, CreationDpiComesFromTheFirstStepThatAnswers_Seam) {
  struct TCase {
    const char* name;
    bool hasWindowDpi;
    UINT windowDpi;
    bool hasMonitorDpi;
    HRESULT monitorResult;
    int want;  // 0: the system DPI
    int wantMonitorCalls;
  };
  const TCase cases[] = {
      {"GetDpiForWindow first, shcore not asked", true, 120, true, S_OK, 120, 0},
      {"no GetDpiForWindow (8.1 to 10 1511): the monitor's DPI", false, 0, true, S_OK, 144, 1},
      {"GetDpiForWindow answers 0: the monitor's DPI", true, 0, true, S_OK, 144, 1},
      {"the monitor's DPI fails: the system DPI, not the failed answer", false, 0, true, E_INVALIDARG, 0, 1},
      {"neither (7 and 8): the system DPI", false, 0, false, S_OK, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDynApiRestorer restore;
    gFake = TFakeDpi{};
    gFake.WindowDpi = c.windowDpi;
    gFake.MonitorDpi = 144;
    gFake.MonitorResult = c.monitorResult;
    DynApi().GetDpiForWindow = c.hasWindowDpi ? &FakeGetDpiForWindow : nullptr;
    ShcoreApi().GetDpiForMonitor = c.hasMonitorDpi ? &FakeGetDpiForMonitor : nullptr;
    // Wine draws the frame at its own DPI, not at the fake one: measured at
    // the system's metrics, as 8.1 up to 10 1511 measure it, the frame fits.
    DynApi().AdjustWindowRectExForDpi = nullptr;
    TProbeForm form(kTestLayout);
    form.BindAll();
    const int want = c.want != 0 ? c.want : SystemDpi();
    EXPECT_EQ(want, form.Dpi());
    RECT client{};
    ::GetClientRect(form.Handle(), &client);
    EXPECT_EQ((TBounds{0, 0, ::MulDiv(300, want, 96), ::MulDiv(80, want, 96)}), AsBounds(client));
    EXPECT_EQ(::MulDiv(-12, want, 96), FontOf(form.ed_X->Handle()).lfHeight);
    EXPECT_EQ(c.wantMonitorCalls, gFake.MonitorCalls);
    if (gFake.MonitorCalls > 0) {
      EXPECT_EQ(::MonitorFromWindow(form.Handle(), MONITOR_DEFAULTTONEAREST), gFake.MonitorAsked);
      EXPECT_EQ(TShcoreApi::kEffectiveDpi, gFake.TypeAsked) << "the scale the user chose, not the raw one";
    }
  }
}

// A window off every screen still has a nearest monitor, whose DPI it will
// be shown at when it comes back.
TEST(WindowDpi, AsksForTheNearestMonitorOfAWindowOffScreen_Seam) {
  TDynApiRestorer restore;
  gFake = TFakeDpi{};
  gFake.MonitorDpi = 144;
  DynApi().GetDpiForWindow = nullptr;
  ShcoreApi().GetDpiForMonitor = &FakeGetDpiForMonitor;
  const HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, -30000, -30000, 10, 10, nullptr, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(144, WindowDpi(window));
  EXPECT_NE(nullptr, gFake.MonitorAsked);
  EXPECT_EQ(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), gFake.MonitorAsked);
  ::DestroyWindow(window);
}

struct TNonClientCall {
  HWND Window;
  int CaptionLength;
};
std::vector<TNonClientCall> gNonClientCalls;

BOOL WINAPI FakeEnableNonClientDpiScaling(HWND window) {
  gNonClientCalls.push_back({window, ::GetWindowTextLengthW(window)});
  return TRUE;
}

// Run per-monitor (v1), the exe's frame scales only if the window asks at
// WM_NCCREATE, before default processing gives it its caption.
TEST(FormDpi, AsksForNonClientScalingAtNcCreate_Seam) {
  TDynApiRestorer restore;
  gNonClientCalls.clear();
  DynApi().EnableNonClientDpiScaling = &FakeEnableNonClientDpiScaling;
  TProbeForm form(kTestLayout);
  ASSERT_EQ(1u, gNonClientCalls.size());
  EXPECT_EQ(form.Handle(), gNonClientCalls[0].Window);
  EXPECT_EQ(0, gNonClientCalls[0].CaptionLength) << "asked after WM_NCCREATE";
  EXPECT_EQ(L"Test", form.Caption());
}

TEST(FormDpi, WithoutNonClientScalingTheFormStillBuilds_ForcedNullSeam) {
  // Windows 7 to 10 1511.
  TDynApiRestorer restore;
  DynApi().EnableNonClientDpiScaling = nullptr;
  TProbeForm form(kTestLayout);
  form.BindAll();
  EXPECT_NE(nullptr, form.Handle());
  EXPECT_EQ(L"Test", form.Caption());
}

TEST(FormDpi, SystemDpiWhenNeitherPerMonitorStepAnswers) {
  // Wine reads LogPixels when a process starts: a child at 120 DPI, where a
  // form laid out at 96 instead of the system DPI is seen. Windows reads it
  // only at the next sign-in, so there the value would change the user's
  // own DPI and not the child's.
  if (!RunningUnderWine()) GTEST_SKIP() << "needs Wine: only Wine takes a changed LogPixels at the next process start";
  const TUserRegistryDword logPixels(L"Control Panel\\Desktop", L"LogPixels", 120);
  const std::string child = "FormDpiAt120.SystemDpiIsTheLastStep";
  const TChildRun run = RunTestInChild(child, L"system-dpi-120");
  EXPECT_TRUE(run.Passed(child)) << "exit code " << run.ExitCode << "\n" << run.Output;
}

TEST(FormDpiAt120, SystemDpiIsTheLastStep) {
  if (ChildRole() != L"system-dpi-120")
    GTEST_SKIP() << "runs in the child of FormDpi.SystemDpiWhenNeitherPerMonitorStepAnswers";
  ASSERT_EQ(120, SystemDpi()) << "the child did not start at 120 DPI";
  struct TCase {
    const char* name;
    bool hasMonitorDpi;
    HRESULT monitorResult;
  };
  const TCase cases[] = {
      {"Windows 7 and 8: neither function_ForcedNullSeam", false, S_OK},
      {"the monitor's DPI fails_Seam", true, E_FAIL},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDynApiRestorer restore;
    gFake = TFakeDpi{};
    gFake.MonitorDpi = 144;
    gFake.MonitorResult = c.monitorResult;
    DynApi().GetDpiForWindow = nullptr;
    DynApi().AdjustWindowRectExForDpi = nullptr;
    ShcoreApi().GetDpiForMonitor = c.hasMonitorDpi ? &FakeGetDpiForMonitor : nullptr;
    TProbeForm form(kTestLayout);
    form.BindAll();
    EXPECT_EQ(120, form.Dpi());
    RECT client{};
    ::GetClientRect(form.Handle(), &client);
    EXPECT_EQ((TBounds{0, 0, 375, 100}), AsBounds(client));
    EXPECT_EQ(-15, FontOf(form.ed_X->Handle()).lfHeight);
    EXPECT_EQ((TBounds{10, 30, 355, 29}), BoundsOf(form.ed_X->Handle()));
  }
}

}  // namespace
