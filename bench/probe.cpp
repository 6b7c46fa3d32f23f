// Measures what Varnel's window costs against the plain baseline window:
// time to a visible, idle window, peak working set at that moment, and time
// from WM_CLOSE to process exit. The two programs run in turn (A B A B ...)
// so that drift in the machine's load touches both alike, and each figure
// that compares them is a ratio within one pair.
//
// It is a report, not a test: a missed target still exits with 0. Only a
// measurement that could not be taken (no process, no window, no exit)
// makes the exit code non-zero.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "unique_handle.h"

namespace {

constexpr DWORD KWaitLimitMs = 30000;
constexpr int KDefaultPairs = 15;
constexpr double KStartupRatioTarget = 1.10;
constexpr double KWorkingSetRatioTarget = 1.15;
constexpr double KExeSizeTargetKiB = 350.0;

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), result.data(), size, nullptr,
                        nullptr);
  return result;
}

class TClock {
public:
  TClock() { ::QueryPerformanceFrequency(&FFrequency); }
  LONGLONG Now() const {
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return now.QuadPart;
  }
  double Ms(LONGLONG from, LONGLONG to) const {
    return static_cast<double>(to - from) * 1000.0 / static_cast<double>(FFrequency.QuadPart);
  }

private:
  LARGE_INTEGER FFrequency{};
};

struct TRun {
  double StartupMs = 0;
  double PeakWorkingSetKiB = 0;
  double CloseMs = 0;
};

struct TWindowSearch {
  DWORD ProcessId;
  HWND Found;
};

BOOL CALLBACK MatchVisibleWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<TWindowSearch*>(parameter);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == search->ProcessId && ::IsWindowVisible(window)) {
    search->Found = window;
    return FALSE;
  }
  return TRUE;
}

HWND VisibleTopLevelWindow(DWORD processId) {
  TWindowSearch search{processId, nullptr};
  ::EnumWindows(MatchVisibleWindow, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// Ends a child that the measurement gave up on, so that it does not linger
// in the Wine session after the probe.
class TChildProcess {
public:
  explicit TChildProcess(const PROCESS_INFORMATION& info) : FProcess(info.hProcess), FThread(info.hThread) {}
  ~TChildProcess() {
    if (FProcess && ::WaitForSingleObject(FProcess.Get(), 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(FProcess.Get(), 1);
      ::WaitForSingleObject(FProcess.Get(), KWaitLimitMs);
    }
  }
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;
  HANDLE Get() const { return FProcess.Get(); }

private:
  THandle FProcess;
  THandle FThread;
};

bool Fail(const char* what, const std::wstring& exe) {
  std::fprintf(stderr, "probe: %s (%s, error %lu)\n", what, Narrow(exe).c_str(), ::GetLastError());
  return false;
}

bool RunOnce(const TClock& clock, const std::wstring& exe, const std::wstring& commandLine, TRun& run) {
  std::wstring mutableLine = commandLine;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  const LONGLONG started = clock.Now();
  if (!::CreateProcessW(exe.c_str(), mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
    return Fail("CreateProcessW failed", exe);
  }
  TChildProcess child(info);
  // Idle first, then visible: a program may go idle before it shows its window.
  ::WaitForInputIdle(child.Get(), KWaitLimitMs);
  HWND window = nullptr;
  while ((window = VisibleTopLevelWindow(info.dwProcessId)) == nullptr) {
    if (clock.Ms(started, clock.Now()) > KWaitLimitMs) return Fail("no visible window appeared", exe);
    if (::WaitForSingleObject(child.Get(), 0) == WAIT_OBJECT_0) return Fail("exited before showing a window", exe);
    ::Sleep(1);
  }
  DWORD_PTR answer = 0;
  if (!::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, KWaitLimitMs, &answer)) {
    return Fail("window did not answer WM_NULL", exe);
  }
  const LONGLONG ready = clock.Now();

  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (!::K32GetProcessMemoryInfo(child.Get(), &memory, sizeof memory)) {
    return Fail("GetProcessMemoryInfo failed", exe);
  }

  const LONGLONG closing = clock.Now();
  if (!::PostMessageW(window, WM_CLOSE, 0, 0)) return Fail("PostMessageW(WM_CLOSE) failed", exe);
  if (::WaitForSingleObject(child.Get(), KWaitLimitMs) != WAIT_OBJECT_0) {
    return Fail("did not exit after WM_CLOSE", exe);
  }
  const LONGLONG exited = clock.Now();
  DWORD exitCode = 0;
  ::GetExitCodeProcess(child.Get(), &exitCode);
  if (exitCode != 0) {
    std::fprintf(stderr, "probe: %s exited with %lu after WM_CLOSE\n", Narrow(exe).c_str(), exitCode);
  }

  run.StartupMs = clock.Ms(started, ready);
  run.PeakWorkingSetKiB = static_cast<double>(memory.PeakWorkingSetSize) / 1024.0;
  run.CloseMs = clock.Ms(closing, exited);
  return true;
}

// Each program gets a folder of its own under the same file name, so that both
// show the same Start caption and see the same command line.
class TScratchFolder {
public:
  TScratchFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    // The tick count keeps a folder left by a killed probe with the same id out of the way.
    FRoot = std::wstring(temp, length) + L"varnel-bench-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(::GetTickCount());
    FValid = ::CreateDirectoryW(FRoot.c_str(), nullptr) != FALSE;
  }
  ~TScratchFolder() {
    for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it) {
      if (!::DeleteFileW(it->c_str())) ::RemoveDirectoryW(it->c_str());
    }
    ::RemoveDirectoryW(FRoot.c_str());
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  bool Valid() const { return FValid; }

  // Returns the copy's path, or an empty string when copying failed.
  std::wstring Place(const std::wstring& source, const std::wstring& subfolder) {
    const std::wstring folder = FRoot + L"\\" + subfolder;
    if (!::CreateDirectoryW(folder.c_str(), nullptr)) return {};
    FCreated.push_back(folder);
    std::wstring copy = folder + L"\\Tool.exe";  // not const: returned by move
    if (!::CopyFileW(source.c_str(), copy.c_str(), TRUE)) return {};
    FCreated.push_back(copy);
    // The renamed program exists, so Start is enabled as on the usual road.
    // It is never launched, so an empty file will do.
    const std::wstring renamed = folder + L"\\Tool-Renamed.exe";
    TFileHandle file(::CreateFileW(renamed.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                   nullptr));
    if (!file) return {};
    FCreated.push_back(renamed);
    return copy;
  }

private:
  std::wstring FRoot;
  bool FValid = false;
  std::vector<std::wstring> FCreated;
};

struct TSpread {
  double Min, Median, Max;
};

TSpread Spread(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
  return TSpread{values.front(), median, values.back()};
}

struct TSeries {
  std::vector<double> Startup, WorkingSet, Close;
  void Add(const TRun& run) {
    Startup.push_back(run.StartupMs);
    WorkingSet.push_back(run.PeakWorkingSetKiB);
    Close.push_back(run.CloseMs);
  }
};

void PrintRow(const char* program, const char* figure, const std::vector<double>& values) {
  const TSpread s = Spread(values);
  std::printf("  %-9s %-22s %10.1f %10.1f %10.1f\n", program, figure, s.Min, s.Median, s.Max);
}

bool FileSize(const std::wstring& path, ULONGLONG& size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

const char* Verdict(bool met) { return met ? "met" : "missed"; }

int Usage() {
  std::fprintf(stderr, "usage: varnel_probe <Varnel.exe> <baseline.exe> [--pairs N] [--each]\n");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return Usage();
  int pairs = KDefaultPairs;
  bool each = false;
  for (int i = 3; i < argc; ++i) {
    const std::wstring option = argv[i];
    if (option == L"--each") {
      each = true;
    } else if (option == L"--pairs" && i + 1 < argc) {
      pairs = static_cast<int>(std::wcstol(argv[++i], nullptr, 10));
      if (pairs < 1) return Usage();
    } else {
      return Usage();
    }
  }
  const std::wstring varnelSource = argv[1];
  const std::wstring baselineSource = argv[2];

  ULONGLONG varnelBytes = 0, baselineBytes = 0;
  if (!FileSize(varnelSource, varnelBytes)) {
    Fail("cannot read the file", varnelSource);
    return 1;
  }
  if (!FileSize(baselineSource, baselineBytes)) {
    Fail("cannot read the file", baselineSource);
    return 1;
  }

  TScratchFolder scratch;
  if (!scratch.Valid()) {
    Fail("cannot create the scratch folder", L"%TEMP%");
    return 1;
  }
  const std::wstring varnel = scratch.Place(varnelSource, L"varnel");
  const std::wstring baseline = scratch.Place(baselineSource, L"baseline");
  if (varnel.empty() || baseline.empty()) {
    Fail("cannot copy the programs", varnelSource);
    return 1;
  }
  const std::wstring arguments = L" /open a.txt";

  const TClock clock;
  TSeries varnelRuns, baselineRuns;
  std::vector<double> startupRatios, workingSetRatios;
  for (int pair = -1; pair < pairs; ++pair) {  // pair -1 warms the caches and is not counted
    TRun a, b;
    if (!RunOnce(clock, varnel, L"\"" + varnel + L"\"" + arguments, a)) return 1;
    if (!RunOnce(clock, baseline, L"\"" + baseline + L"\"" + arguments, b)) return 1;
    if (pair < 0) continue;
    if (each) {
      std::printf("pair %2d: start-up %.1f / %.1f ms, peak working set %.0f / %.0f KiB, close %.1f / %.1f ms\n",
                  pair + 1, a.StartupMs, b.StartupMs, a.PeakWorkingSetKiB, b.PeakWorkingSetKiB, a.CloseMs, b.CloseMs);
    }
    varnelRuns.Add(a);
    baselineRuns.Add(b);
    startupRatios.push_back(a.StartupMs / b.StartupMs);
    workingSetRatios.push_back(a.PeakWorkingSetKiB / b.PeakWorkingSetKiB);
  }

  std::printf("Varnel against the plain baseline window: %d measured pairs after one warm-up pair\n", pairs);
  if (pairs < KDefaultPairs) std::printf("  (fewer than %d pairs: the figures are rough)\n", KDefaultPairs);
  std::printf("  %-9s %-22s %10s %10s %10s\n", "program", "figure", "min", "median", "max");
  PrintRow("Varnel", "start-up ms", varnelRuns.Startup);
  PrintRow("baseline", "start-up ms", baselineRuns.Startup);
  PrintRow("Varnel", "peak working set KiB", varnelRuns.WorkingSet);
  PrintRow("baseline", "peak working set KiB", baselineRuns.WorkingSet);
  PrintRow("Varnel", "close ms", varnelRuns.Close);
  PrintRow("baseline", "close ms", baselineRuns.Close);

  const double startupRatio = Spread(startupRatios).Median;
  const double workingSetRatio = Spread(workingSetRatios).Median;
  const double varnelKiB = static_cast<double>(varnelBytes) / 1024.0;
  std::printf("Median of the pair-by-pair ratios Varnel / baseline:\n");
  std::printf("  start-up %.3f, peak working set %.3f\n", startupRatio, workingSetRatio);
  std::printf("File sizes:\n");
  std::printf("  Varnel.exe %llu bytes (%.1f KiB), baseline %llu bytes (%.1f KiB)\n", varnelBytes, varnelKiB,
              baselineBytes, static_cast<double>(baselineBytes) / 1024.0);
  std::printf("Targets:\n");
  std::printf("  start-up ratio <= %.2f: %.3f %s\n", KStartupRatioTarget, startupRatio,
              Verdict(startupRatio <= KStartupRatioTarget));
  std::printf("  working-set ratio <= %.2f: %.3f %s\n", KWorkingSetRatioTarget, workingSetRatio,
              Verdict(workingSetRatio <= KWorkingSetRatioTarget));
  std::printf("  exe <= %.0f KiB: %.1f KiB %s\n", KExeSizeTargetKiB, varnelKiB,
              Verdict(varnelKiB <= KExeSizeTargetKiB));
  return 0;
}
