// The stand-in for the renamed program: it records how it was started and
// exits at once. It has no window, so it never disturbs keyboard focus.
#include <windows.h>

#include <string>

#include "record_format.h"
#include "unique_handle.h"

namespace {

std::wstring EnvironmentValue(const wchar_t* name) {
  std::wstring value(32768, L'\0');
  const DWORD n = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  value.resize(n < value.size() ? n : 0);
  return value;
}

std::wstring CurrentDirectory() {
  std::wstring dir(32768, L'\0');
  const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(dir.size()), dir.data());
  dir.resize(n < dir.size() ? n : 0);
  return dir;
}

std::wstring ModulePath() {
  std::wstring path(32768, L'\0');
  const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(n < path.size() ? n : 0);
  return path;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::wstring dir = EnvironmentValue(VARNEL_E2E_RECORD_DIR_VAR);
  if (dir.empty()) return 2;
  if (dir.back() != L'\\') dir += L'\\';

  std::wstring content = ::GetCommandLineW();
  content += L'\0';
  content += CurrentDirectory();
  content += L'\0';
  content += ModulePath();
  content += L'\0';
  // How the starter asked the first window to show; the stand-in has none,
  // so it only writes down what it was given.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  ::GetStartupInfoW(&startup);
  content += (startup.dwFlags & STARTF_USESHOWWINDOW) ? L"1" : L"0";
  content += L'\0';
  content += std::to_wstring(startup.wShowWindow);
  content += L'\0';

  // Process id and tick count keep two quick launches apart.
  const std::wstring stem = dir + L"launch-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(::GetTickCount());
  const std::wstring partial = stem + L".part";
  {
    TFileHandle file(
        ::CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 3;
    const DWORD bytes = static_cast<DWORD>(content.size() * sizeof(wchar_t));
    DWORD written = 0;
    if (!::WriteFile(file.Get(), content.data(), bytes, &written, nullptr) || written != bytes) return 4;
  }
  const std::wstring final_name = stem + VARNEL_E2E_RECORD_SUFFIX;
  return ::MoveFileW(partial.c_str(), final_name.c_str()) ? 0 : 5;
}
