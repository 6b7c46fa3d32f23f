#pragma once
// CoInitializeEx and CoUninitialize of a loaded ole32, resolved rather than
// imported, so that a test program has no ole32 before the code it tests
// loads it.
#include <windows.h>

#include <cstring>

struct TComEntry {
  using TCoInitializeEx = HRESULT(WINAPI*)(LPVOID, DWORD);
  using TCoUninitialize = void(WINAPI*)();
  TCoInitializeEx Initialize = nullptr;  // null where ole32 lacks it
  TCoUninitialize Uninitialize = nullptr;
};

inline TComEntry ComEntryOf(HMODULE ole32) {
  TComEntry entry;
  const FARPROC initialize = ::GetProcAddress(ole32, "CoInitializeEx");
  const FARPROC uninitialize = ::GetProcAddress(ole32, "CoUninitialize");
  // A FARPROC is converted by copying: a cast between unrelated function
  // pointer types is what -Wcast-function-type warns of.
  std::memcpy(&entry.Initialize, &initialize, sizeof entry.Initialize);
  std::memcpy(&entry.Uninitialize, &uninitialize, sizeof entry.Uninitialize);
  return entry;
}
