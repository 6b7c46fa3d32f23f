#include "child_process.h"

#include <gtest/gtest.h>

#include "unique_handle.h"

namespace {

constexpr wchar_t kRoleVariable[] = L"VARNEL_FORMS_CHILD_ROLE";

std::wstring Widened(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::wstring ThisProgram() {
  std::wstring path(MAX_PATH * 4, L'\0');
  const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return path;
}

// Reads what the pipe holds now, without waiting for more.
void Drain(HANDLE pipe, std::string& into) {
  DWORD available = 0;
  while (::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    char buffer[4096];
    DWORD read = 0;
    if (!::ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) || read == 0) return;
    into.append(buffer, read);
  }
}

}  // namespace

std::wstring ChildRole() {
  wchar_t role[256] = {};
  const DWORD length = ::GetEnvironmentVariableW(kRoleVariable, role, 256);
  return length > 0 && length < 256 ? std::wstring(role, length) : std::wstring();
}

bool TChildRun::Passed(const std::string& testName) const {
  return ExitCode == 0 && Output.find("[       OK ] " + testName) != std::string::npos;
}

TChildRun RunTestInChild(const std::string& testName, const std::wstring& role) {
  TChildRun run;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    run.ExitCode = ~0u;
    return run;
  }
  const THandle reader(readEnd);
  THandle writer(writeEnd);
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  std::wstring commandLine = L"\"" + ThisProgram() + L"\" --gtest_filter=" + Widened(testName);
  ::SetEnvironmentVariableW(kRoleVariable, role.c_str());
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
  ::SetEnvironmentVariableW(kRoleVariable, nullptr);
  writer.Reset();
  if (!started) {
    run.ExitCode = ~0u;
    run.Output = "cannot start the child, error " + std::to_string(::GetLastError());
    return run;
  }
  const THandle child(process.hProcess);
  const THandle thread(process.hThread);
  // Read while waiting, so that a full pipe never stalls the child; not to
  // the pipe's end, which Wine's helper processes may hold open.
  for (int waited = 0; waited < 600; ++waited) {
    Drain(readEnd, run.Output);
    if (::WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
  }
  Drain(readEnd, run.Output);
  if (!::GetExitCodeProcess(process.hProcess, &run.ExitCode) || run.ExitCode == STILL_ACTIVE) {
    ::TerminateProcess(process.hProcess, 1);
    run.ExitCode = ~0u;
  }
  return run;
}

std::wstring LoaderSystemFolder(const std::wstring& wow64Folder, const std::wstring& systemFolder) {
  return wow64Folder.empty() ? systemFolder : wow64Folder;
}

std::wstring SystemFolder() {
  wchar_t path[MAX_PATH + 1] = {};
  const UINT length = ::GetSystemDirectoryW(path, MAX_PATH + 1);
  wchar_t wow64[MAX_PATH + 1] = {};
  UINT wow64Length = 0;
  BOOL underWow64 = FALSE;
  if (::IsWow64Process(::GetCurrentProcess(), &underWow64) && underWow64) {
    wow64Length = ::GetSystemWow64DirectoryW(wow64, MAX_PATH + 1);
  }
  return LoaderSystemFolder(std::wstring(wow64, wow64Length <= MAX_PATH ? wow64Length : 0),
                            std::wstring(path, length <= MAX_PATH ? length : 0));
}

std::wstring FolderOf(HMODULE module) {
  wchar_t path[MAX_PATH * 4] = {};
  const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH * 4);
  const std::wstring full(path, length);
  const size_t slash = full.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : full.substr(0, slash);
}

bool SameText(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}
