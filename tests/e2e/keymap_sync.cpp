#include "keymap_sync.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "varnel_rig.h"

namespace e2e {
namespace {

bool SendKey(WORD vk, bool up) {
  INPUT in = KeyInput(vk, up);
  return ::SendInput(1, &in, sizeof in) == 1;
}

std::string Hex(unsigned value) {
  char text[16] = {};
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

}  // namespace

INPUT KeyInput(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

bool KeyDownNow(WORD vk) { return (::GetAsyncKeyState(vk) & 0x8000) != 0; }

TKeymapSync& TKeymapSync::Get() {
  static TKeymapSync sync;
  return sync;
}

TKeymapSync::TKeymapSync() : FActive(RunningUnderWine()) {}

POINT TKeymapSync::RestingPlace() const {
  // The bottom right corner: windows open at the top left and are moved
  // only a little way from there, and the check below says when one is not.
  return {::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1,
          ::GetSystemMetrics(SM_YVIRTUALSCREEN) + ::GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1};
}

bool TKeymapSync::PointerAtRest() const {
  const POINT rest = RestingPlace();
  POINT now{};
  if (!::GetCursorPos(&now) || now.x != rest.x || now.y != rest.y) return false;
  const HWND there = ::WindowFromPoint(rest);
  return !there || there == ::GetDesktopWindow();
}

bool TKeymapSync::RestPointer() {
  if (!FActive) return true;
  const POINT rest = RestingPlace();
  ::SetCursorPos(rest.x, rest.y);
  if (PointerAtRest()) return true;
  POINT now{};
  ::GetCursorPos(&now);
  ADD_FAILURE() << "the pointer cannot rest at " << rest.x << "," << rest.y << ": it is at " << now.x << "," << now.y
                << " over " << DescribeWindow(::WindowFromPoint(rest));
  return false;
}

bool TKeymapSync::Expect() {
  if (!FActive) return true;
  FSyncedFront = nullptr;
  FPending = true;
  if (!SendKey(kProbe, false) || !KeyDownNow(kProbe)) {
    ADD_FAILURE() << "the probe key " << Hex(kProbe) << " did not go down, so a focus-in could not be told";
    return false;
  }
  return true;
}

bool TKeymapSync::Await(HWND front, const char* step, std::chrono::milliseconds patience) {
  return AwaitReport(front, step, patience, false);
}

bool TKeymapSync::AwaitActivation(HWND front, const char* step, std::chrono::milliseconds patience) {
  return AwaitReport(front, step, patience, true);
}

bool TKeymapSync::AwaitReport(HWND front, const char* step, std::chrono::milliseconds patience,
                              bool focusRequestMayBeDropped) {
  if (!FActive) return true;
  if (!FPending) {
    ADD_FAILURE() << "waiting for Wine's keymap report after " << step << " without a probe pressed before it";
    return false;
  }
  const bool reported = WaitUntil([&] { return !KeyDownNow(kProbe); }, patience);
  FPending = false;
  if (!reported && focusRequestMayBeDropped && ::GetForegroundWindow() == front) {
    SendKey(kProbe, true);
    std::fprintf(stderr,
                 "note: no keymap report after %s within %lld ms although the window is in front: Wine "
                 "dropped its request for the X focus, and no report is pending\n",
                 step, static_cast<long long>(patience.count()));
    FSyncedFront = front;
    return true;
  }
  if (!reported) {
    SendKey(kProbe, true);
    ADD_FAILURE() << "Wine did not report the X keymap after " << step << " within " << patience.count()
                  << " ms: the probe key " << Hex(kProbe) << " is still down, so " << DescribeWindow(front)
                  << " may still get its focus-in at any moment";
    return false;
  }
  FSyncedFront = front;
  // A key held across the focus change is down on a real keyboard, and X
  // would have said so; one pressed only through SendInput was let go.
  for (const WORD vk : FHeld) {
    if (!KeyDownNow(vk)) SendKey(vk, false);
  }
  return true;
}

std::string TKeymapSync::WhyNotReady(HWND w) const {
  if (!FActive) return {};
  if (FPending) return "Wine's keymap report for the last focus change has not been seen";
  if (FSyncedFront != w) {
    return DescribeWindow(w) + " took the focus in a way the rig did not make, so Wine may still rewrite the keys";
  }
  if (!PointerAtRest()) {
    return "the pointer is not at its resting place, so Wine may rewrite the keys when it enters a window";
  }
  return {};
}

void TKeymapSync::NoteKey(WORD vk, bool down) {
  if (down) {
    FHeld.insert(vk);
  } else {
    FHeld.erase(vk);
  }
}

void TKeymapSync::PressCanary() {
  if (FActive) SendKey(kProbe, false);
}

bool TKeymapSync::CanaryDown() const { return !FActive || KeyDownNow(kProbe); }

void TKeymapSync::ReleaseCanary() {
  if (FActive) SendKey(kProbe, true);
}

}  // namespace e2e
