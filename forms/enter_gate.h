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

  // Enter as read at a moment when the form cannot have seen every key
  // message: when it is shown, when it becomes active, and when a modal loop
  // of its own window ends (its window menu, a move or a size by the frame),
  // a loop that read the key messages itself and after which no activation
  // follows. A key-up that went elsewhere meanwhile is never seen here, so
  // every hold before is forgotten. As one state stands for both keys, up
  // means both are up. Down says only that one of them is: held since the
  // program that started this one, pressed while another window was in
  // front (the main Enter may have started a program whose window took its
  // key-up, and the keypad's that closed that window may be what reads down
  // now), or pressed in the loop. So down is one hold, which the key-up of
  // either key ends.
  void ReadAfresh(bool enterDown) {
    FHeld[0] = FHeld[1] = false;
    FHeldSinceRead = enterDown;
  }
  // An Enter key-up, with or without Alt.
  void Released(TKey key) {
    FHeld[Index(key)] = false;
    FHeldSinceRead = false;
  }

  // An Enter key-down, with or without modifiers; autoRepeat is the
  // previous-key-state flag of its message. True when it may click. The hold
  // of one key does not stop the other's: a key-down of the other one with
  // its flag clear is a new press of that key.
  bool Press(TKey key, bool autoRepeat) {
    bool& held = FHeld[Index(key)];
    const bool click = !autoRepeat && !held && !FHeldSinceRead;
    held = true;
    return click;
  }

private:
  static int Index(TKey key) { return key == TKey::Main ? 0 : 1; }

  bool FHeld[2] = {false, false};
  bool FHeldSinceRead = false;
};
