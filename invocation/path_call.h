#pragma once
// The path that a call shaped like GetShortPathNameW and GetLongPathNameW
// writes: (path asked, buffer, its size in units) -> units written, or the
// size it needs, terminator included, when the buffer is too small, or 0
// when it fails.
#include <windows.h>

#include <optional>
#include <string>

using TPathCall = DWORD(WINAPI*)(LPCWSTR path, LPWSTR buffer, DWORD size);

// None when the call fails, or when its answer keeps growing.
std::optional<std::wstring> PathFromCall(TPathCall call, const std::wstring& path);
