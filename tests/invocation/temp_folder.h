#pragma once
// A new, empty folder under %TEMP% for tests with real files; its path ends
// in a backslash, and it is empty when creating it failed.
#include <windows.h>

#include <string>

inline std::wstring MakeTempFolder(const wchar_t* stem) {
  wchar_t temp[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, temp) == 0) return {};
  // %TEMP% may hold short names (a long user name's "JOHNSM~1"), which the
  // program names its target from in their long form.
  wchar_t longTemp[MAX_PATH + 1];
  const DWORD n = ::GetLongPathNameW(temp, longTemp, MAX_PATH + 1);
  const std::wstring root = n != 0 && n <= MAX_PATH ? longTemp : temp;
  // The process id and tick count keep parallel and earlier runs apart.
  const std::wstring folder = root + stem + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(::GetTickCount()) + L"\\";
  return ::CreateDirectoryW(folder.c_str(), nullptr) ? folder : std::wstring();
}
