#pragma once
// When a held key is safe from Wine. The rig presses keys through SendInput,
// so they are down in Wine's key state but never in the X server's. Wine 8
// sets its whole key state to the X server's each time X reports the keymap
// to one of its windows' threads, and X does that right after the window
// gets the X focus and right after the pointer enters it (a grab of the
// pointer counts: Wine takes one while a menu is tracked, which Alt with a
// letter that no control claims starts). Any key that only SendInput pressed
// is then up, with no key-up message: the next repeat of a held key looks
// like a fresh press, and a chord loses its modifier. The report is handled
// in the window's own thread whenever it next reads X's events, so "in front
// and input idle" says nothing about it.
//
// Such a report cannot be prevented, only waited for. The rig therefore
// - keeps the pointer at a resting place that no window covers, so that the
//   pointer never enters a window on its own (a window mapped or raised under
//   it, or uncovered when another one closes);
// - moves the X focus to a window only in ways it knows of (starting Varnel,
//   bringing a window to the front, clicking into an inactive one), and before
//   each presses a probe key, Pause, which Varnel ignores. The probe goes down
//   in Wine's state alone, so the report that follows the focus-in lets it go
//   again: once GetAsyncKeyState reads it up, the window's thread has handled
//   its focus-in, and nothing else is due to touch the key state until the
//   focus or the pointer moves again.
// Why that suffices: with the pointer at rest, the only reports left are the
// ones X sends after a focus-in, and while one window keeps the focus X sends
// none. The probe is pressed before the step that moves the focus, so its
// release cannot come from an earlier report, and no later one is pending
// once it is up. What the system does behind the rig's back is caught, not
// guessed: keys go only to the window whose focus-in was seen last, and only
// while the pointer is at rest; a hold keeps the probe down beside the key,
// and a report during the hold lets both go (see TVarnelRig::HoldKey). A
// report that Varnel's own menu tracking causes cannot be waited for, but it
// only follows a chord already sent whole, and a later press sent whole is
// not changed by a report between its key-down and key-up.
//
// Windows keeps one key state that activation does not rewrite; there the
// probe, the resting place and the waits are all skipped.
#include <windows.h>

#include <chrono>
#include <set>
#include <string>

namespace e2e {

class TKeymapSync {
public:
  // The one of this process: the key state and the pointer are the desktop's,
  // shared by every rig.
  static TKeymapSync& Get();

  // Whether the system rewrites the key state at all (under Wine).
  bool Active() const { return FActive; }

  // Puts the pointer at its resting place; false (and a test failure) when
  // it cannot go there or a window covers it.
  bool RestPointer();
  // Before a step that gives a window the X focus, or moves the pointer into
  // one: presses the probe. False (and a test failure) when it would not go
  // down.
  bool Expect();
  // After that step: waits until the probe is let go, then presses again the
  // keys the rig holds, which the same report let go. `front` is the window
  // that took the focus, the one keys may go to from now on. False (and a
  // test failure) when no report came within `patience`.
  bool Await(HWND front, const char* step, std::chrono::milliseconds patience);
  // The same after a step that activates `front`, which asks X to move its
  // focus there. Wine stamps that request with its own reckoning of the X
  // server's time, and under load that reckoning can drift so that the server
  // ignores the request as out of date: then no focus-in comes, so no report
  // either, and none is pending. Seen so: once dropped, none of the process's
  // later requests took effect for a minute. So when `front` is in front and
  // no report has come within `patience`, the probe is let go and `front`
  // counts as synced; the keys the rig holds were never let go.
  bool AwaitActivation(HWND front, const char* step, std::chrono::milliseconds patience);
  // The focus moved in a way the rig did not bring about (a message box came
  // and went): no window is known to be safe until it is brought to the
  // front again.
  void Forget() { FSyncedFront = nullptr; }
  // Why keys must not go to `w` now; empty when they may.
  std::string WhyNotReady(HWND w) const;

  // A key the rig pressed and has not let go, or let go.
  void NoteKey(WORD vk, bool down);
  bool Holds(WORD vk) const { return FHeld.count(vk) != 0; }

  // During a hold: the probe is kept down beside the held key, and reads up
  // once a report has come.
  void PressCanary();
  bool CanaryDown() const;
  void ReleaseCanary();

  static constexpr WORD kProbe = VK_PAUSE;

private:
  TKeymapSync();
  bool AwaitReport(HWND front, const char* step, std::chrono::milliseconds patience, bool focusRequestMayBeDropped);
  POINT RestingPlace() const;
  bool PointerAtRest() const;

  bool FActive = false;
  bool FPending = false;  // a probe is down, waiting for its report
  HWND FSyncedFront = nullptr;
  std::set<WORD> FHeld;
};

// A key-down or key-up as SendInput takes it, with the key's scan code.
INPUT KeyInput(WORD vk, bool up);

// Whether the system has the key down now, whatever the messages say.
bool KeyDownNow(WORD vk);

}  // namespace e2e
