#pragma once
// Some cases need a process of their own: Wine reads the system DPI only when
// a process starts, and a library that must not be loaded yet cannot be
// checked in a process whose earlier tests may have loaded it. Such a case is
// a test that skips unless this program started it, in a child, for its role.
#include <windows.h>

#include <string>

// The role this process was started for by RunTestInChild, empty if none.
std::wstring ChildRole();

struct TChildRun {
  DWORD ExitCode = 0;
  std::string Output;
  bool Passed(const std::string& testName) const;
};

// Runs the one test testName of this program in a new process, with the role
// set, and waits for it.
TChildRun RunTestInChild(const std::string& testName, const std::wstring& role);

// The folder of the system's own DLLs as the loader names them, and the
// folder a module was loaded from. A 32-bit process under WOW64 maps them
// from the WOW64 folder (SysWOW64), and its modules are named there;
// GetSystemDirectoryW names System32, which only the file system's
// redirection takes there.
std::wstring SystemFolder();
// The choice, given what GetSystemWow64DirectoryW answered under WOW64 (""
// elsewhere) and what GetSystemDirectoryW answered.
std::wstring LoaderSystemFolder(const std::wstring& wow64Folder, const std::wstring& systemFolder);
std::wstring FolderOf(HMODULE module);
bool SameText(const std::wstring& a, const std::wstring& b);
