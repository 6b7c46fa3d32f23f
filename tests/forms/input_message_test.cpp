#include "input_message.h"

#include <gtest/gtest.h>

namespace {

// The edges of each range, and what lies just beside them.
TEST(InputMessage, KeyboardAndMouseOnly) {
  const struct {
    UINT message;
    bool input;
  } cases[] = {
      {WM_KEYDOWN, true},
      {WM_KEYUP, true},
      {WM_CHAR, true},
      {WM_SYSKEYDOWN, true},
      {WM_SYSCHAR, true},
      {WM_UNICHAR, true},
      {WM_MOUSEMOVE, true},
      {WM_LBUTTONDOWN, true},
      {WM_MOUSEWHEEL, true},
      {WM_MOUSEHWHEEL, true},
      {WM_NCMOUSEMOVE, true},
      {WM_NCLBUTTONDOWN, true},
      {WM_NCXBUTTONDBLCLK, true},
      {WM_NULL, false},
      {WM_PAINT, false},
      {WM_TIMER, false},
      {BM_CLICK, false},  // a click asked for by a program, not a focus moved by the user
      {WM_INPUT, false},  // raw input, just below the keys
      {WM_UNICHAR + 1, false},
      {WM_MOUSEFIRST - 1, false},
      {WM_MOUSEHWHEEL + 1, false},
      {WM_NCMOUSEMOVE - 1, false},
      {WM_NCXBUTTONDBLCLK + 1, false},
      {WM_MOUSEHOVER, false},  // posted for TrackMouseEvent, after the input
      {WM_IME_CHAR, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.input, IsInputMessage(c.message)) << "message 0x" << std::hex << c.message;
}

}  // namespace
