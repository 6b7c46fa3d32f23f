#pragma once
// The "\\?\" form of a path, which the file functions need for a path of
// MAX_PATH units or more: without it they refuse such a path with
// ERROR_PATH_NOT_FOUND or ERROR_FILENAME_EXCED_RANGE, however real the file.
#include <windows.h>

#include <cstddef>
#include <string>

// The longest path the file functions take without the prefix: MAX_PATH
// counts the terminator.
constexpr std::size_t kLongestPlainPath = MAX_PATH - 1;

// A fully qualified path in "\\?\" form, whatever its length: "C:\..." becomes
// "\\?\C:\..." and "\\server\share\..." becomes "\\?\UNC\server\share\...".
// Paths already in "\\?\" or "\\.\" form, and paths that name no drive or
// server (which the prefix cannot carry) come back unchanged. The prefix
// turns off the normalisation of "/", "." and "..", which a path from
// GetModuleFileNameW does not need, and the trimming of trailing dots and
// blanks, which would name another file: "abc." is a folder name that only
// the prefixed form reaches.
std::wstring ExtendedPath(const std::wstring& path);

// The inverse for what the prefix produced, and for the "\\.\" form of the
// same paths, which names the same file as the plain form: "\\?\C:\..." and
// "\\.\C:\..." become "C:\..."; "\\?\UNC\server\..." and "\\.\UNC\server\..."
// become "\\server\...", "UNC" in any letter case. Anything else, a volume
// name such as "\\?\Volume{...}\", a device such as "\\.\PhysicalDrive0" or
// "\\.\pipe\x", and a "UNC\" that names no server, comes back unchanged.
std::wstring WithoutExtendedPrefix(const std::wstring& path);

// Whether path begins with "\\?\" or "\\.\" written with backslashes. A
// device path written with slashes, such as "//./C:/x", is not recognised and
// is handed on as it is.
bool IsDevicePath(const std::wstring& path);

// Whether the plain form names what the "\\?\" form of the same path names.
// Not when its last name ends in a dot or a blank, or is a reserved device
// name (CON, NUL.txt, com1.v2, ...), or a folder's name ends in a single dot,
// or is "." or "..": the plain form trims or resolves those, or opens the
// device. A folder's trailing blank, and the dots of "abc.." or "...", it
// keeps.
bool PlainFormKeepsItsNames(const std::wstring& path);

// PlainFormKeepsItsNames without the device names: whether normalisation
// leaves every name as it is written. A last name such as "CON.x" passes:
// the plain form opens the device on Windows 10 and earlier, the file on
// Windows 11, and a "\\.\" path, normalised alike, reads it as a file's.
bool NormalisationKeepsItsNames(const std::wstring& path);

// Whether the plain form's last name is a reserved device name, so that the
// plain form opens the device: the one way in which the plain form of a
// "\\.\" path, normalised as that path is, names something else.
bool LastNameIsReservedDevice(const std::wstring& path);
