#pragma once
// Enter clicks on a press, never on a key that is merely held. A held Enter
// repeats its key-down many times a second, and an Enter still held from the
// program that started this one arrives as soon as the window is shown: in
// both cases a button would be clicked that nobody chose with this window in
// front of them.
class TEnterGate {
public:
  // Whether Enter is down at the moment the form is shown.
  void Shown(bool enterDown) { FHeldSinceShow = enterDown; }
  // The form became active; a key-up that went to another window while it was
  // not is never seen here, so the key's state is read afresh.
  void Activated(bool enterDown) { FHeldSinceShow = FHeldSinceShow && enterDown; }
  void Released() { FHeldSinceShow = false; }

  // An Enter key-down; autoRepeat is the previous-key-state flag of its
  // message. True when it may click.
  bool Press(bool autoRepeat) const { return !autoRepeat && !FHeldSinceShow; }

private:
  bool FHeldSinceShow = false;
};
