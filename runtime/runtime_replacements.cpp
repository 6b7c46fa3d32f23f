// The exe's own versions of a few parts of libstdc++, linked in place of the
// prebuilt ones. The tests link the real ones.
#include <cstdlib>
#include <new>

#include "checked.h"

#if defined(__GLIBCXX__)
#include <bits/functexcept.h>

namespace __gnu_cxx {
// The default handler for an uncaught exception prints its demangled type to
// stderr, which a GUI process does not have, and links a demangler and a
// printf into the exe: a fifth of its size. Ending the process is all that is
// left to do.
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

// The containers report their errors through these. The prebuilt ones share
// one object file that builds std::logic_error and its kin on libstdc++'s
// prebuilt string code, and the linker cannot take one function from it
// without the rest: with them the exe would be a quarter larger. Nothing in
// the program catches any of these errors, so the process ended on them
// before; it still does. A length beyond what a string can hold is length
// arithmetic that would wrap, and raises the same error as checked.h.
// std::__throw_bad_function_call is not among them: it shares its object
// file with bad_function_call's type information and vtable, which throwing
// that class needs, so the prebuilt one is linked in whatever we define.
namespace std {
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_length_error(const char*) { RaiseIntegerOverflow(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_out_of_range(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
void __throw_invalid_argument(const char*) { std::abort(); }

#if defined(_GLIBCXX_ASSERTIONS)
// In the checked build libstdc++ reports a broken precondition, such as an
// index past a string's end, through this. Its own version writes to stderr,
// which a GUI process does not have, and calls abort, whose C run time then
// shows a message box in a GUI process and ends it only once somebody has
// closed that; it also brings in libstdc++'s debug-mode object and a dozen
// more imports. Here the process ends where the check failed, on the same
// trap instruction as the build's undefined-behaviour checks.
void __glibcxx_assert_fail(const char*, int, const char*, const char*) noexcept { __builtin_trap(); }
#endif
}  // namespace std
#endif
