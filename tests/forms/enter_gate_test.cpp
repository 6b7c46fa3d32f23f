// The decision behind a held Enter, event by event. On Windows a key-down
// held over from before the window carries the auto-repeat flag; under Wine
// the first one a new process sees does not, so both ways in are tabled here.
#include "enter_gate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One letter per event: S shown with Enter up, H shown with Enter held,
// a activated with Enter up, A activated with Enter still held, L and D the
// end of a modal loop of the window with Enter up and down (the three
// moments at which the form reads the key afresh, one call), U released
// (its key-up seen), p a fresh key-down, r an auto-repeated one. Key events
// are the main Enter's; # before one makes it the keypad's. Want: one letter
// per key-down, c when it clicks, - when it does not.
struct TCase {
  const char* name;
  const char* events;
  const char* want;
};

const TCase kCases[] = {
    {"a press clicks", "Sp", "c"},
    {"each fresh press clicks", "SpUpU", "cc"},
    {"held: only the first of its key-downs", "Sprrr", "c---"},
    {"held, released, pressed again", "SprrUp", "c--c"},
    {"held since show, flag set as on Windows", "Hrrr", "---"},
    {"held since show, first key-down looks fresh as under Wine_Seam", "Hprr", "---"},
    {"held since show, then released and pressed", "HprUp", "--c"},
    {"held since show, still held on activation", "HAp", "-"},
    {"released while another window was active", "Hap", "c"},
    {"down at an activation with no hold before, as when a dialog of the program that Start started is closed with "
     "Enter: held",
     "SAp", "-"},
    {"an auto-repeat never clicks, whatever came before", "SUr", "-"},
    {"two key-downs with no key-up between: one click", "Spp", "c-"},
    {"a repeat that looks fresh after the key state was set up behind its back, as Wine does at a late focus-in_Seam",
     "Sprprr", "c----"},
    {"a release never seen costs one press: that press's own key-up ends the hold", "SpppUp", "c--c"},
    {"pressed here, still down at an activation: still held", "SpAp", "c-"},
    {"pressed here, up at an activation: the next press clicks", "Spap", "cc"},
    {"a repeat with the gate open takes the hold: a later key-down with its flag clear does not click", "Srp", "--"},
    {"a key-down that did not click holds the gate just the same", "SpUrp", "c--"},
    // The two Enter keys share one state bit: the main one's key-up clears it
    // while the keypad's is still held and repeating.
    {"keypad held over a press of the main Enter: its repeat with the flag clear does not click", "Sp#rU#p", "c--"},
    {"keypad held while the main Enter is pressed and let go", "S#prU#p#r#Up", "c---c"},
    {"main pressed and let go, then the keypad's: two clicks", "SpU#p", "cc"},
    {"the keypad's key-up ends only its own hold", "Sp#r#Up", "c--"},
    {"the other key pressed anew while one is held is a press of its own", "Sp#r#U#p", "c-c"},
    {"a hold from show time is ended by the keypad's key-up", "H#r#Up", "-c"},
    {"a hold from show time is ended by the main key-up", "HrU#p", "-c"},
    {"up at an activation: both keys' holds end", "Sp#rap#p", "c-cc"},
    // Enter down at an activation may be either key: the main one that started
    // another program, or the keypad's that closed that program's window.
    {"down at an activation, then the keypad's key-up: the main Enter's next press clicks", "SpA#Up", "cc"},
    {"down at an activation, then the main key-up: the keypad's next press clicks", "S#pAU#p", "cc"},
    {"down at an activation, the hold it makes lasts until a key-up", "SpA#r#pr", "c---"},
    {"the end of a modal loop reads the key as an activation does", "SpLp", "cc"},
    {"down at the end of a modal loop with no hold before: held until a key-up", "SDpUp", "-c"},
};

TEST(EnterGate, Table) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TEnterGate gate;
    std::string got;
    TEnterGate::TKey key = TEnterGate::TKey::Main;
    for (const char* e = c.events; *e; ++e) {
      switch (*e) {
        case '#': key = TEnterGate::TKey::Keypad; continue;
        case 'S':
        case 'a':
        case 'L': gate.ReadAfresh(false); break;
        case 'H':
        case 'A':
        case 'D': gate.ReadAfresh(true); break;
        case 'U': gate.Released(key); break;
        case 'p':
        case 'r': got += gate.Press(key, *e == 'r') ? 'c' : '-'; break;
        default: FAIL() << "unknown event " << *e;
      }
      key = TEnterGate::TKey::Main;
    }
    EXPECT_EQ(c.want, got) << c.events;
  }
}

}  // namespace
