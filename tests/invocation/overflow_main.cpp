// A process that does one operation, named by its argument, that may
// overflow a length, and exits with 0 if the operation returned. With a
// second argument "vectored-continue" it first installs a vectored handler
// that continues after the overflow, as an injected DLL might. It is
// compiled and linked the way Varnel.exe is, with the exe's own libstdc++
// error paths, so that the real-process test sees what an overflow does to
// a whole process of that kind.
#include <windows.h>

#include <climits>
#include <cstdint>
#include <cwchar>
#include <string>

#include "checked.h"

namespace {

LONG CALLBACK ContinueAfterOverflow(EXCEPTION_POINTERS* exception) {
  return exception->ExceptionRecord->ExceptionCode == EXCEPTION_INT_OVERFLOW ? EXCEPTION_CONTINUE_EXECUTION
                                                                             : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[2], L"vectored-continue") == 0) {
    if (!::AddVectoredExceptionHandler(1, ContinueAfterOverflow)) return 4;
  } else if (argc != 2) {
    return 2;
  }
  const wchar_t* operation = argv[1];
  const auto is = [operation](const wchar_t* name) { return std::wcscmp(operation, name) == 0; };
  // volatile: the compiler must not fold the arithmetic away.
  volatile std::size_t result = 0;
  if (is(L"add-max-1")) {
    result = CheckedAdd(SIZE_MAX, 1);
  } else if (is(L"add-1-max")) {
    result = CheckedAdd(1, SIZE_MAX);
  } else if (is(L"add-max-0")) {
    result = CheckedAdd(SIZE_MAX, 0);
  } else if (is(L"int-max+1")) {
    result = static_cast<std::size_t>(CheckedToInt(static_cast<std::size_t>(INT_MAX) + 1));
  } else if (is(L"int-max")) {
    result = static_cast<std::size_t>(CheckedToInt(static_cast<std::size_t>(INT_MAX)));
  } else if (is(L"reserve-past-max") || is(L"reserve-100")) {
    // Past max_size() libstdc++ reports a length error, which the exe's own
    // error path turns into the overflow.
    std::wstring text;
    text.reserve(is(L"reserve-100") ? 100 : text.max_size() + 1);
    result = text.capacity();
  } else {
    return 2;
  }
  static_cast<void>(result);
  // Seen by the test as a debug event: the operation came back.
  ::OutputDebugStringA("operation returned");
  return 0;
}
