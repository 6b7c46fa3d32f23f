#pragma once
// The shell and COM, which only launching needs. Both are loaded from the
// system folder on first use, never imported.
#include <windows.h>

// COM's apartment set-up, from ole32, which only the shell needs: resolved on
// the first call, from the system folder. Tests may overwrite the member to
// see how the apartment is asked for.
struct TComApi {
  using TCoInitializeEx = HRESULT(WINAPI*)(LPVOID, DWORD);
  TCoInitializeEx CoInitializeEx = nullptr;  // null if ole32 could not be loaded
};

TComApi& ComApi();

// The shell, needed only when a program is launched: loading shell32 (and
// what it pulls in) before the window is shown would be paid on every start,
// so it is loaded on the first call, from the system folder, and kept for the
// life of the process.
struct TShellApi {
  using TShellExecuteW = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
  TShellExecuteW ShellExecuteW = nullptr;  // null if shell32 could not be loaded
};

// The first call, which must come from the thread that launches, makes that
// thread a single-threaded COM apartment with OLE1 DDE off, as ShellExecuteW
// requires: zone checks for files from shares or downloads, and verbs that
// shell extensions implement, run through COM. Later calls reuse all of it.
const TShellApi& ShellApi();
