#pragma once
// Length arithmetic that refuses to wrap. An overflow throws
// std::overflow_error; nothing in the program catches it, so the process ends
// instead of computing with a wrapped length.
#include <climits>
#include <cstddef>
#include <stdexcept>

inline std::size_t CheckedAdd(std::size_t a, std::size_t b) {
  if (b > SIZE_MAX - a) throw std::overflow_error("length arithmetic overflowed");
  return a + b;
}

inline int CheckedToInt(std::size_t n) {
  if (n > static_cast<std::size_t>(INT_MAX)) throw std::overflow_error("length does not fit an int");
  return static_cast<int>(n);
}
