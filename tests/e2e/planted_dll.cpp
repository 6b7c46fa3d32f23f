// A DLL planted beside the program under a system library's name. Being
// loaded is all it does: it leaves "<its file name>.loaded" in the record
// folder, holding the path of the process that loaded it, and refuses to
// stay, so the process carries on as if the library were missing.
#include <windows.h>

#include "record_format.h"
#include "unique_handle.h"

namespace {

void Append(wchar_t* to, size_t capacity, const wchar_t* text) {
  size_t n = 0;
  while (n < capacity && to[n]) ++n;
  for (size_t i = 0; text[i] && n + 1 < capacity; ++i, ++n) to[n] = text[i];
  if (n < capacity) to[n] = L'\0';
}

void LeaveMarker(HINSTANCE self) {
  constexpr DWORD kCapacity = 4096;
  wchar_t marker[kCapacity] = {};
  const DWORD dirLength = ::GetEnvironmentVariableW(VARNEL_E2E_RECORD_DIR_VAR, marker, kCapacity);
  if (dirLength == 0 || dirLength >= kCapacity / 2) return;
  if (marker[dirLength - 1] != L'\\') Append(marker, kCapacity, L"\\");
  wchar_t own[MAX_PATH * 4] = {};
  ::GetModuleFileNameW(self, own, MAX_PATH * 4);
  const wchar_t* name = own;
  for (const wchar_t* p = own; *p; ++p) {
    if (*p == L'\\') name = p + 1;
  }
  Append(marker, kCapacity, name);
  Append(marker, kCapacity, L".loaded");
  TFileHandle file(::CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  wchar_t loader[MAX_PATH * 4] = {};
  const DWORD n = ::GetModuleFileNameW(nullptr, loader, MAX_PATH * 4);
  DWORD written = 0;
  ::WriteFile(file.Get(), loader, n * static_cast<DWORD>(sizeof(wchar_t)), &written, nullptr);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    LeaveMarker(self);
    return FALSE;
  }
  return TRUE;
}
