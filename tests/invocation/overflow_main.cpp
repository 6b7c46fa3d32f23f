// A process that does one piece of checked length arithmetic, named by its
// argument, and exits with 0 if the arithmetic returned. The real-process
// test runs it to see what an overflow does to a whole process.
#include <windows.h>

#include <climits>
#include <cstdint>
#include <cwchar>

#include "checked.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const wchar_t* operation = argv[1];
  // volatile: the compiler must not fold the arithmetic away.
  volatile std::size_t result = 0;
  if (std::wcscmp(operation, L"add-max-1") == 0) result = CheckedAdd(SIZE_MAX, 1);
  else if (std::wcscmp(operation, L"add-1-max") == 0) result = CheckedAdd(1, SIZE_MAX);
  else if (std::wcscmp(operation, L"add-max-0") == 0) result = CheckedAdd(SIZE_MAX, 0);
  else if (std::wcscmp(operation, L"int-max+1") == 0)
    result = static_cast<std::size_t>(CheckedToInt(static_cast<std::size_t>(INT_MAX) + 1));
  else if (std::wcscmp(operation, L"int-max") == 0)
    result = static_cast<std::size_t>(CheckedToInt(static_cast<std::size_t>(INT_MAX)));
  else
    return 2;
  static_cast<void>(result);
  return 0;
}
