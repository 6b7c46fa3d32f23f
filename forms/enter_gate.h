#pragma once
// Enter clicks on a press, never on a key that is merely held. A held Enter
// repeats its key-down many times a second, and an Enter still held from the
// program that started this one arrives as soon as the window is shown: in
// both cases a button would be clicked that nobody chose with this window in
// front of them.
//
// A key-down's auto-repeat flag alone cannot tell: it is the key's state just
// before the message, and whatever sets that state up behind the key's back
// (under Wine, the X server's view of the keyboard when the focus arrives)
// makes the next repeat look fresh. So once a key-down has been seen, the key
// counts as held until its key-up is seen or an activation reads it as up.
// The cost: a key-up that never reaches the form while it stays active (a
// nested message loop that takes it) swallows the next press, one press, as
// that press's own key-up ends the hold.
class TEnterGate {
public:
  // Whether Enter is down at the moment the form is shown.
  void Shown(bool enterDown) { FHeld = enterDown; }
  // The form became active; a key-up that went to another window while it was
  // not is never seen here, so the key's state is read afresh. A key that is
  // still down stays held, whether it was pressed here or elsewhere.
  void Activated(bool enterDown) { FHeld = FHeld && enterDown; }
  // An Enter key-up, with or without Alt.
  void Released() { FHeld = false; }

  // An Enter key-down, with or without modifiers; autoRepeat is the
  // previous-key-state flag of its message. True when it may click.
  bool Press(bool autoRepeat) {
    const bool click = !autoRepeat && !FHeld;
    FHeld = true;
    return click;
  }

private:
  bool FHeld = false;
};
