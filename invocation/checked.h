#pragma once
// Length arithmetic that refuses to wrap. An overflow raises the platform's
// integer-overflow error, the structured exception EXCEPTION_INT_OVERFLOW,
// as not continuable: no C++ handler can catch it and nothing in the program
// handles it, so the process ends on it, with that code, instead of computing
// with a wrapped length. (A C++ std::overflow_error would do the same, but it
// links libstdc++'s prebuilt string code into the exe, a quarter of its size.)
#include <windows.h>

#include <climits>
#include <cstddef>

[[noreturn]] inline void RaiseIntegerOverflow() {
  ::RaiseException(EXCEPTION_INT_OVERFLOW, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  // A non-continuable exception never returns here; if a handler tried, the
  // system raises EXCEPTION_NONCONTINUABLE_EXCEPTION instead.
#if defined(_MSC_VER)
  __assume(0);
#else
  __builtin_unreachable();
#endif
}

inline std::size_t CheckedAdd(std::size_t a, std::size_t b) {
  if (b > SIZE_MAX - a) RaiseIntegerOverflow();
  return a + b;
}

inline int CheckedToInt(std::size_t n) {
  if (n > static_cast<std::size_t>(INT_MAX)) RaiseIntegerOverflow();
  return static_cast<int>(n);
}
