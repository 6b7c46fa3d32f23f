#pragma once
// Length arithmetic that refuses to wrap. An overflow raises the platform's
// integer-overflow error, the structured exception EXCEPTION_INT_OVERFLOW,
// as not continuable, so that a debugger or a crash report sees what went
// wrong, and then ends the process with that code instead of computing with
// a wrapped length. (A C++ std::overflow_error would need libstdc++'s
// prebuilt string code in the exe, a quarter of its size.)
#include <windows.h>

#include <climits>
#include <cstddef>

[[noreturn]] inline void RaiseIntegerOverflow() {
  ::RaiseException(EXCEPTION_INT_OVERFLOW, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  // A debugger that answers "handled" at the first chance makes
  // RaiseException return, the flag notwithstanding, and so may a vectored
  // handler that continues execution; whatever answered, nothing after the
  // overflow runs. A process that terminates itself does not return from
  // the call.
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(EXCEPTION_INT_OVERFLOW));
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
