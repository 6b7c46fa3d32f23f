// What a call through a vtable slot of a pure virtual or deleted function
// meets, which only a broken program makes. GCC refers to these handlers
// weakly: where nothing defines them, as in GCC's builds of the exe, the slot
// is null and such a call faults at address 0. Clang refers to them
// strongly, and would link libstdc++'s, which write their message to stderr,
// which a GUI process does not have, and import write() for it. Here the
// process ends where the call was made, on a trap instruction, as it does on
// a failed check of the checked build. Both share one object file in
// libstdc++, so both are defined.
#include <cstddef>  // defines __GLIBCXX__ for libstdc++

#if defined(__clang__) && defined(__GLIBCXX__)
#include <cxxabi.h>

namespace __cxxabiv1 {
extern "C" void __cxa_pure_virtual() { __builtin_trap(); }
extern "C" void __cxa_deleted_virtual() { __builtin_trap(); }
}  // namespace __cxxabiv1
#endif
