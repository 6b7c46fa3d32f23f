#pragma once
// A new, empty folder under %TEMP% for tests with real files; its path ends
// in a backslash, and it is empty when creating it failed.
#include <windows.h>

#include <string>

inline std::wstring MakeTempFolder(const wchar_t* stem) {
  wchar_t temp[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, temp) == 0) return {};
  // The process id and tick count keep parallel and earlier runs apart.
  const std::wstring folder = std::wstring(temp) + stem + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(::GetTickCount()) + L"\\";
  return ::CreateDirectoryW(folder.c_str(), nullptr) ? folder : std::wstring();
}
