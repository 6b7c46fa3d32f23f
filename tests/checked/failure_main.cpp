// A GUI process that makes one fault, named by its argument, that the
// checked build catches at run time, and exits with 0 if it got past it.
#include <windows.h>

#include <climits>
#include <cwchar>
#include <string>
#include <string_view>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
  const std::wstring_view operation(arguments);
  // volatile: the compiler must neither fold the fault away nor see it coming.
  volatile std::size_t index = 2;
  volatile int big = INT_MAX - 1;
  const std::wstring text = L"ab";
  if (operation == L"string-index-past-end") {
    index = index + 1;
    volatile wchar_t c = text[index];
    static_cast<void>(c);
  } else if (operation == L"view-index-at-end") {
    volatile wchar_t c = std::wstring_view(text)[index];
    static_cast<void>(c);
  } else if (operation == L"signed-overflow") {
    volatile int sum = big + 2;
    static_cast<void>(sum);
  } else if (operation == L"in-range") {
    volatile wchar_t c = text[index - 1];
    volatile int sum = big + 1;
    static_cast<void>(c);
    static_cast<void>(sum);
  } else {
    return 2;
  }
  return 0;
}
