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
// The cost: a key-up that never reaches the form while it stays active
// swallows the next press, one press, as that press's own key-up ends the
// hold. A window that takes the focus, such as a message box the form owns,
// leaves the form inactive, and its activation afterwards reads the key
// afresh. Of the modal loops that leave the form active, its window menu and
// a move or size by its frame say when they end, and the key is read afresh
// then; a loop run on a control, such as the edit's context menu, tells the
// form nothing and so costs that press.
//
// The main Enter and the keypad's are one virtual key with one state bit, so
// the key-up of either clears the flag for both: while the keypad's Enter is
// held, the main one pressed and let go makes the keypad's next repeat look
// fresh. The extended-key flag of the messages tells the two apart, and each
// is held on its own.
class TEnterGate {
public:
  enum class TKey { Main, Keypad };

  // Whether Enter is down at the moment the form is shown. Which of the two
  // keys it is cannot be read, so either's key-up ends that hold.
  void Shown(bool enterDown) {
    FHeld[0] = FHeld[1] = false;
    FHeldSinceShow = enterDown;
  }
  // The form became active; a key-up that went to another window while it was
  // not is never seen here, so the key's state is read afresh. As one state
  // stands for both keys, up means both are up. Down says only that one of
  // them is, pressed while another window was in front or while this one
  // was: the main Enter may have started a program whose window took its
  // key-up, and the keypad's that closed that window may be what reads down
  // now. So down is one hold, as at show time, that the key-up of either key
  // ends, whether or not a hold was there before.
  void Activated(bool enterDown) {
    if (enterDown) {
      FHeldSinceShow = true;
      FHeld[0] = FHeld[1] = false;
      return;
    }
    FHeld[0] = FHeld[1] = false;
    FHeldSinceShow = false;
  }
  // A modal loop of the form's own window ended (its window menu, a move or a
  // size by the frame): the loop read the key messages itself, a key-up among
  // them, and the form stayed active throughout, so no activation follows.
  void LoopEnded(bool enterDown) { Activated(enterDown); }
  // An Enter key-up, with or without Alt.
  void Released(TKey key) {
    FHeld[Index(key)] = false;
    FHeldSinceShow = false;
  }

  // An Enter key-down, with or without modifiers; autoRepeat is the
  // previous-key-state flag of its message. True when it may click. The hold
  // of one key does not stop the other's: a key-down of the other one with
  // its flag clear is a new press of that key.
  bool Press(TKey key, bool autoRepeat) {
    bool& held = FHeld[Index(key)];
    const bool click = !autoRepeat && !held && !FHeldSinceShow;
    held = true;
    return click;
  }

private:
  static int Index(TKey key) { return key == TKey::Main ? 0 : 1; }

  bool FHeld[2] = {false, false};
  bool FHeldSinceShow = false;
};
