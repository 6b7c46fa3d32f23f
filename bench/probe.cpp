// Measures what Varnel's window costs against floors: plain windows with the
// same four controls, the same icon group and the same manifest declarations,
// written in plain Win32 without the C++ runtime (bench/baseline.cpp, and a
// second one written apart from the project): time to a visible, painted,
// idle window; private memory and peak working set at that moment; time from
// WM_CLOSE to process exit. The programs run in turn, one round after
// another, so that drift in the machine's load touches all alike, and each
// comparison is made within one round: the median of the round-by-round
// ratios, with an interval that assumes nothing about how the ratios are
// distributed.
//
// With --trace it runs the traced build instead (the program compiled with
// VARNEL_STARTUP_TRACE) and breaks its start-up down into the steps between
// its marks; given two traced builds, it runs them in turn and sets their
// steps side by side.
//
// It is a report, not a test: a missed target still exits with 0. Only a
// measurement that could not be taken (no process, no window, no exit)
// makes the exit code non-zero.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "unique_handle.h"

namespace {

constexpr DWORD KWaitLimitMs = 30000;
// Under Wine one start-up takes 100 to 400 ms, more with a longer command
// line, and the ratio within a round scatters by some 12 %. A round runs
// every program at each command line and presses Enter in each window, 4 to
// 5 s with four programs and four lengths; 200 rounds narrow each start-up
// interval to 1 or 2 % either side of the ratio and take 15 to 20 minutes.
// The trace starts the program as many times.
constexpr int KDefaultRounds = 200;
constexpr int KRoughPairs = 100;
constexpr double KStartupRatioTarget = 1.01;
constexpr double KPrivateRatioTarget = 1.02;
constexpr double KWorkingSetRatioTarget = 1.01;
constexpr ULONGLONG KExeSizeTarget = 256 * 1024;
constexpr double KConfidence = 0.95;

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
  std::string result(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), result.data(), size, nullptr, nullptr);
  return result;
}

class TClock {
public:
  TClock() { ::QueryPerformanceFrequency(&FFrequency); }
  static LONGLONG Now() {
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

bool Fail(const char* what, const std::wstring& exe) {
  std::fprintf(stderr, "probe: %s (%s, error %lu)\n", what, Narrow(exe).c_str(), ::GetLastError());
  return false;
}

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

// Where the stand-in target (bench/press_target.cpp), launched by a press,
// reports its start: a block that takes its counter stamp and an event it
// signals, named in the environment that every program started from here,
// and every program they launch, inherits.
class TPressReport {
public:
  bool Create() {
    const std::wstring name = L"Local\\varnel-bench-press-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(::GetTickCount());
    FBlock.Reset(
        ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONGLONG), name.c_str()));
    FStarted.Reset(::CreateEventW(nullptr, TRUE, FALSE, (name + L"-started").c_str()));
    if (!FBlock || !FStarted) return false;
    FStamp = static_cast<volatile LONGLONG*>(::MapViewOfFile(FBlock.Get(), FILE_MAP_READ, 0, 0, sizeof(LONGLONG)));
    return FStamp != nullptr && ::SetEnvironmentVariableW(L"VARNEL_BENCH_PRESS", name.c_str()) != FALSE;
  }
  ~TPressReport() {
    if (FStamp) ::UnmapViewOfFile(const_cast<LONGLONG*>(FStamp));
  }

  void Arm() const { ::ResetEvent(FStarted.Get()); }
  // The target's stamp, once it has started; false if it did not in time.
  bool WaitForStart(LONGLONG& stamp) const {
    if (::WaitForSingleObject(FStarted.Get(), KWaitLimitMs) != WAIT_OBJECT_0) return false;
    stamp = *FStamp;
    return true;
  }

private:
  THandle FBlock;
  THandle FStarted;
  volatile LONGLONG* FStamp = nullptr;
};

bool SendEnter(bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = VK_RETURN;
  input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  return ::SendInput(1, &input, sizeof input) == 1;
}

// A started program, ended if the measurement gives up on it, so that it
// does not linger in the Wine session after the probe.
class TChildProcess {
public:
  TChildProcess() = default;
  ~TChildProcess() {
    if (FProcess && ::WaitForSingleObject(FProcess.Get(), 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(FProcess.Get(), 1);
      ::WaitForSingleObject(FProcess.Get(), KWaitLimitMs);
    }
  }
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Starts the program; with an output handle, that is its standard output.
  bool Start(const std::wstring& exe, const std::wstring& commandLine, HANDLE output) {
    std::wstring mutableLine = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (output) {
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdOutput = output;
    }
    PROCESS_INFORMATION info{};
    FStarted = TClock::Now();
    if (!::CreateProcessW(exe.c_str(), mutableLine.data(), nullptr, nullptr, output ? TRUE : FALSE, 0, nullptr, nullptr,
                          &startup, &info)) {
      return Fail("CreateProcessW failed", exe);
    }
    FCreated = TClock::Now();
    FProcess.Reset(info.hProcess);
    FThread.Reset(info.hThread);
    FId = info.dwProcessId;
    return true;
  }

  // Waits until the window is visible, painted and answers while idle.
  bool WaitUntilReady(const TClock& clock, const std::wstring& exe) {
    // Idle first, then visible: a program may go idle before it shows its window.
    ::WaitForInputIdle(FProcess.Get(), KWaitLimitMs);
    while ((FWindow = VisibleTopLevelWindow(FId)) == nullptr) {
      if (clock.Ms(FStarted, TClock::Now()) > KWaitLimitMs) return Fail("no visible window appeared", exe);
      if (::WaitForSingleObject(FProcess.Get(), 0) == WAIT_OBJECT_0) return Fail("exited before showing a window", exe);
      ::Sleep(1);
    }
    // The answer comes once the thread is back in its message loop, after
    // the painting that ShowWindow and UpdateWindow queued.
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(FWindow, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, KWaitLimitMs, &answer)) {
      return Fail("window did not answer WM_NULL", exe);
    }
    FReady = TClock::Now();
    return true;
  }

  bool Memory(PROCESS_MEMORY_COUNTERS& memory, const std::wstring& exe) const {
    memory = PROCESS_MEMORY_COUNTERS{};
    memory.cb = sizeof memory;
    if (!::K32GetProcessMemoryInfo(FProcess.Get(), &memory, sizeof memory)) {
      return Fail("GetProcessMemoryInfo failed", exe);
    }
    return true;
  }

  // Closes the window and waits for the exit; returns the stamp of the exit.
  bool Close(const std::wstring& exe, LONGLONG& exited) const {
    if (!::PostMessageW(FWindow, WM_CLOSE, 0, 0)) return Fail("PostMessageW(WM_CLOSE) failed", exe);
    if (::WaitForSingleObject(FProcess.Get(), KWaitLimitMs) != WAIT_OBJECT_0) {
      return Fail("did not exit after WM_CLOSE", exe);
    }
    exited = TClock::Now();
    DWORD exitCode = 0;
    ::GetExitCodeProcess(FProcess.Get(), &exitCode);
    if (exitCode != 0)
      std::fprintf(stderr, "probe: %s exited with %lu after WM_CLOSE\n", Narrow(exe).c_str(), exitCode);
    return true;
  }

  // Enter's key-down, sent to the window in front, clicks Start, which
  // launches the stand-in target; the time from the key-down to the target's
  // first instruction. The key goes up once the target has started, and the
  // window has answered again (ShellExecuteW has returned) before this returns.
  bool Press(const TClock& clock, const TPressReport& report, const std::wstring& exe, double& pressMs) const {
    const LONGLONG asked = TClock::Now();
    while (::GetForegroundWindow() != FWindow) {
      ::SetForegroundWindow(FWindow);
      if (clock.Ms(asked, TClock::Now()) > KWaitLimitMs) return Fail("the window did not come to the front", exe);
      ::Sleep(1);
    }
    report.Arm();
    const LONGLONG down = TClock::Now();
    if (!SendEnter(true)) return Fail("SendInput refused Enter", exe);
    LONGLONG started = 0;
    const bool ran = report.WaitForStart(started);
    SendEnter(false);
    if (!ran) return Fail("the target did not start after Enter", exe);
    pressMs = clock.Ms(down, started);
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(FWindow, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, KWaitLimitMs, &answer))
      return Fail("window did not answer WM_NULL after the press", exe);
    return true;
  }

  LONGLONG Started() const { return FStarted; }
  LONGLONG Created() const { return FCreated; }
  LONGLONG Ready() const { return FReady; }

private:
  THandle FProcess;
  THandle FThread;
  DWORD FId = 0;
  HWND FWindow = nullptr;
  LONGLONG FStarted = 0;
  LONGLONG FCreated = 0;
  LONGLONG FReady = 0;
};

struct TRun {
  double StartupMs = 0;
  double PrivateKiB = 0;
  double PeakWorkingSetKiB = 0;
  double PressMs = 0;
  double CloseMs = 0;
};

bool RunOnce(const TClock& clock, const std::wstring& exe, const std::wstring& commandLine, const TPressReport* press,
             TRun& run) {
  TChildProcess child;
  if (!child.Start(exe, commandLine, nullptr) || !child.WaitUntilReady(clock, exe)) return false;
  PROCESS_MEMORY_COUNTERS memory;
  if (!child.Memory(memory, exe)) return false;
  if (press && !child.Press(clock, *press, exe, run.PressMs)) return false;
  const LONGLONG closing = TClock::Now();
  LONGLONG exited = 0;
  if (!child.Close(exe, exited)) return false;
  run.StartupMs = clock.Ms(child.Started(), child.Ready());
  // Private bytes: what the process holds for itself, shared images aside
  // (under Wine, the anonymous memory resident for the Unix process).
  run.PrivateKiB = static_cast<double>(memory.PagefileUsage) / 1024.0;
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
  // The renamed program exists, so Start is enabled as on the usual road: a
  // copy of target when a press is timed, else an empty file, never launched.
  std::wstring Place(const std::wstring& source, const std::wstring& subfolder, const std::wstring& target = {}) {
    const std::wstring folder = FRoot + L"\\" + subfolder;
    if (!::CreateDirectoryW(folder.c_str(), nullptr)) return {};
    FCreated.push_back(folder);
    std::wstring copy = folder + L"\\Tool.exe";  // not const: returned by move
    if (!::CopyFileW(source.c_str(), copy.c_str(), TRUE)) return {};
    FCreated.push_back(copy);
    const std::wstring renamed = folder + L"\\Tool-Renamed.exe";
    if (!target.empty()) {
      if (!::CopyFileW(target.c_str(), renamed.c_str(), TRUE)) return {};
    } else {
      TFileHandle file(
          ::CreateFileW(renamed.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file) return {};
    }
    FCreated.push_back(renamed);
    return copy;
  }

private:
  std::wstring FRoot;
  bool FValid = false;
  std::vector<std::wstring> FCreated;
};

double MedianOfSorted(const std::vector<double>& sorted) {
  const std::size_t n = sorted.size();
  return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
}

// The distribution-free interval for a median: with n values, the k-th
// smallest and the k-th largest enclose the true median with probability
// 1 - 2 P(B <= k - 1), B binomial with n trials of one half. k is the largest
// rank that keeps this at the confidence or above.
struct TRanks {
  std::size_t Low, High;  // 1-based ranks in the sorted values
  bool Enough;            // false: too few values for the confidence
};

TRanks MedianRanks(std::size_t n) {
  const double tail = (1.0 - KConfidence) / 2.0;
  const double logHalfPower = static_cast<double>(n) * std::log(0.5);
  const double logN = std::lgamma(static_cast<double>(n) + 1.0);
  double below = 0;  // P(B <= i)
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i);
    below += std::exp(logN - std::lgamma(x + 1.0) - std::lgamma(static_cast<double>(n) - x + 1.0) + logHalfPower);
    if (below > tail) break;
    k = i + 1;
  }
  if (k == 0) return TRanks{1, n, false};
  return TRanks{k, n - k + 1, true};
}

struct TEstimate {
  double Median, Low, High;
  bool Enough;
};

TEstimate EstimateMedian(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const TRanks ranks = MedianRanks(values.size());
  return TEstimate{MedianOfSorted(values), values[ranks.Low - 1], values[ranks.High - 1], ranks.Enough};
}

struct TSpread {
  double Min, Median, Max;
};

TSpread Spread(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return TSpread{values.front(), MedianOfSorted(values), values.back()};
}

struct TSeries {
  std::vector<double> Startup, Private, WorkingSet, Press, Close;
  void Add(const TRun& run, bool pressed) {
    Startup.push_back(run.StartupMs);
    Private.push_back(run.PrivateKiB);
    WorkingSet.push_back(run.PeakWorkingSetKiB);
    if (pressed) Press.push_back(run.PressMs);
    Close.push_back(run.CloseMs);
  }
};

void PrintRow(const char* program, const char* figure, const std::vector<double>& values) {
  const TSpread s = Spread(values);
  std::printf("  %-18s %-22s %10.1f %10.1f %10.1f\n", program, figure, s.Min, s.Median, s.Max);
}

void PrintRatio(const char* figure, const TEstimate& e) {
  std::printf("  %-18s %.3f  (%.3f to %.3f)\n", figure, e.Median, e.Low, e.High);
}

const char* Verdict(bool met) { return met ? "met" : "missed"; }

bool FileSize(const std::wstring& path, ULONGLONG& size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
  size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: varnel_probe <Varnel.exe> <floor.exe> [<floor.exe> ...] [--shown <floor.exe>]...\n"
               "                    [--lengths L,L,...] [--press <target.exe>] [--rounds N] [--each]\n"
               "       varnel_probe --trace <traced Varnel.exe> [<other traced Varnel.exe>] [--length L] [--runs N]\n"
               "                    [--each]\n"
               "  L: usual (/open a.txt), a number of letters, longest (the longest command line\n"
               "  CreateProcessW takes: 32,767 units with the terminator) or launchable (the longest with\n"
               "  which Start still launches the renamed program, whose line is 8 units longer)\n");
  return 2;
}

// What follows a program's quoted path on its command line: the usual
// arguments, a run of letters, letters up to the longest command line that
// CreateProcessW takes (32,767 units with its terminator), or up to the
// longest with which Start still launches: the shell passes the field's text
// on after the quoted path of Tool-Renamed.exe, 8 units longer than Tool.exe,
// and Windows refuses to start a program with a longer line.
struct TLength {
  enum class TKind { Usual, Letters, Longest, Launchable };
  TKind Kind = TKind::Usual;
  std::size_t Letters = 0;  // for TKind::Letters
  std::string Name;
};

constexpr std::size_t KLongestCommandLine = 32767 - 1;  // units before the terminator
constexpr std::size_t KRenamedLonger = sizeof "-Renamed" - 1;

bool ParseLength(const std::wstring& text, TLength& length) {
  if (text == L"usual") {
    length = TLength{TLength::TKind::Usual, 0, "usual"};
    return true;
  }
  if (text == L"longest") {
    length = TLength{TLength::TKind::Longest, 0, "longest"};
    return true;
  }
  if (text == L"launchable") {
    length = TLength{TLength::TKind::Launchable, 0, "launchable"};
    return true;
  }
  wchar_t* end = nullptr;
  const unsigned long letters = std::wcstoul(text.c_str(), &end, 10);
  if (text.empty() || *end != L'\0' || letters < 1 || letters >= KLongestCommandLine) return false;
  length = TLength{TLength::TKind::Letters, letters, Narrow(text)};
  return true;
}

std::wstring CommandLineFor(const std::wstring& exe, const TLength& length) {
  std::wstring line = L"\"" + exe + L"\"";
  switch (length.Kind) {
    case TLength::TKind::Usual: return line + L" /open a.txt";
    case TLength::TKind::Letters: return line + L" " + std::wstring(length.Letters, L'a');
    case TLength::TKind::Longest:
    case TLength::TKind::Launchable: {
      const std::size_t renamedLonger = length.Kind == TLength::TKind::Launchable ? KRenamedLonger : 0;
      const std::size_t room = KLongestCommandLine - renamedLonger;
      if (line.size() + 1 < room) line += L" " + std::wstring(room - line.size() - 1, L'a');
      return line;
    }
  }
  return line;
}

// One program of a comparison: Varnel first, then each floor.
struct TCompared {
  std::wstring Source;
  std::wstring Placed;
  std::string Label;  // the file name without its extension
  ULONGLONG Bytes = 0;
  bool Judged = true;         // a floor the targets are judged against; false: only shown beside them
  std::vector<TSeries> Runs;  // one series per command-line length
};

std::string LabelOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/:");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos && dot > 0) name.resize(dot);
  return Narrow(name);
}

// The order of the programs in round r: the rotations of the list, then the
// same rotations reversed. Over 2n rounds each program runs in each place
// equally often and, for any two, each runs first as often as the other, so
// that a warmer cache or a busier server in one place favours none of them.
std::vector<std::size_t> RoundOrder(int round, std::size_t count) {
  const std::size_t period = 2 * count;
  const std::size_t at = static_cast<std::size_t>((round % static_cast<int>(period) + static_cast<int>(period))) %
                         period;
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < count; ++k) order.push_back((at % count + k) % count);
  if (at >= count) std::reverse(order.begin(), order.end());
  return order;
}

// The ratio of one program's runs to another's, round by round.
std::vector<double> Ratios(const std::vector<double>& of, const std::vector<double>& to) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < of.size() && i < to.size(); ++i) ratios.push_back(of[i] / to[i]);
  return ratios;
}

std::vector<double> Differences(const std::vector<double>& of, const std::vector<double>& to) {
  std::vector<double> differences;
  for (std::size_t i = 0; i < of.size() && i < to.size(); ++i) differences.push_back(of[i] - to[i]);
  return differences;
}

// Whether a press is timed at this length: not at the longest command line,
// where the target's would be past Windows' limit (Wine starts it anyway).
bool Presses(const TLength& length, bool pressed) { return pressed && length.Kind != TLength::TKind::Longest; }

// The floor, of those judged, that a figure of Varnel's is highest against.
std::size_t HardestFloor(const std::vector<TCompared>& programs, std::size_t length,
                         std::vector<double> TSeries::*figure) {
  std::size_t hardest = 0;
  double highest = 0;
  for (std::size_t f = 1; f < programs.size(); ++f) {
    if (!programs[f].Judged) continue;
    const double ratio =
        EstimateMedian(Ratios(programs[0].Runs[length].*figure, programs[f].Runs[length].*figure)).Median;
    if (hardest == 0 || ratio > highest) {
      highest = ratio;
      hardest = f;
    }
  }
  return hardest;
}

// One command line's figures: every program's spread, then Varnel's ratios
// to each floor and the floors' to each other.
void PrintLength(const std::vector<TCompared>& programs, std::size_t length, const TLength& line, int rounds,
                 bool pressed) {
  const std::wstring example = CommandLineFor(programs[0].Placed, line);
  std::printf("Command line \"%s\": %zu units, terminator aside; %zu after the program's quoted path\n",
              line.Name.c_str(), example.size(), example.size() - programs[0].Placed.size() - 2);
  std::printf("  %-18s %-22s %10s %10s %10s\n", "program", "figure", "min", "median", "max");
  const struct {
    const char* Name;
    std::vector<double> TSeries::*Values;
  } figures[] = {{"start-up ms", &TSeries::Startup},
                 {"private memory KiB", &TSeries::Private},
                 {"peak working set KiB", &TSeries::WorkingSet},
                 {"press ms", &TSeries::Press},
                 {"close ms", &TSeries::Close}};
  for (const auto& figure : figures) {
    if (figure.Values == &TSeries::Press && !pressed) continue;
    for (const TCompared& program : programs)
      PrintRow(program.Label.c_str(), figure.Name, program.Runs[length].*figure.Values);
  }
  const TRanks ranks = MedianRanks(static_cast<std::size_t>(rounds));
  const TSeries& varnel = programs[0].Runs[length];
  for (std::size_t f = 1; f < programs.size(); ++f) {
    const TSeries& floor = programs[f].Runs[length];
    std::printf("  Varnel / %s%s, median of the round ratios (%.0f %% interval: values %zu and %zu of %d)%s\n",
                programs[f].Label.c_str(), programs[f].Judged ? "" : " (shown, not judged)", KConfidence * 100,
                ranks.Low, ranks.High, rounds, ranks.Enough ? "" : ", too few rounds for it");
    PrintRatio("start-up", EstimateMedian(Ratios(varnel.Startup, floor.Startup)));
    PrintRatio("private memory", EstimateMedian(Ratios(varnel.Private, floor.Private)));
    PrintRatio("peak working set", EstimateMedian(Ratios(varnel.WorkingSet, floor.WorkingSet)));
    if (pressed) PrintRatio("press", EstimateMedian(Ratios(varnel.Press, floor.Press)));
    const TEstimate difference = EstimateMedian(Differences(varnel.Startup, floor.Startup));
    std::printf("    %-18s %+.2f ms  (%+.2f to %+.2f ms), Varnel - %s\n", "start-up", difference.Median, difference.Low,
                difference.High, programs[f].Label.c_str());
  }
  for (std::size_t f = 1; f < programs.size(); ++f) {
    for (std::size_t g = f + 1; g < programs.size(); ++g) {
      const TSeries& a = programs[f].Runs[length];
      const TSeries& b = programs[g].Runs[length];
      const TEstimate e = EstimateMedian(Ratios(a.Startup, b.Startup));
      std::printf("  %s / %s, start-up: %.3f  (%.3f to %.3f)", programs[f].Label.c_str(), programs[g].Label.c_str(),
                  e.Median, e.Low, e.High);
      if (pressed) {
        const TEstimate p = EstimateMedian(Ratios(a.Press, b.Press));
        std::printf(", press: %.3f  (%.3f to %.3f)", p.Median, p.Low, p.High);
      }
      std::printf("\n");
    }
  }
}

// The letter that names a judged floor in the summary table.
std::string FloorMark(const std::vector<TCompared>& programs, std::size_t floor) {
  char mark = 'a';
  for (std::size_t f = 1; f < floor; ++f)
    if (programs[f].Judged) ++mark;
  return std::string(1, mark);
}

// A ratio of the summary table: median and interval, and whether it meets
// its target; with reachOne, the interval must also reach down to 1.00.
std::string TargetCell(const TEstimate& e, double target, bool reachOne, bool& allMet) {
  const bool met = e.Enough && e.Median <= target && (!reachOne || e.Low <= 1.0);
  allMet = allMet && met;
  char cell[64];
  std::snprintf(cell, sizeof cell, "%.3f (%.3f-%.3f) %s", e.Median, e.Low, e.High, Verdict(met));
  return cell;
}

// Varnel against one floor or more, all run in one series of rounds, each
// round running every program at every command-line length; the targets are
// judged against the faster floor of those judged, the one that Varnel's
// ratio is highest against, for each figure and length apart.
int Compare(const std::vector<TCompared>& compared, const std::vector<TLength>& lengths,
            const std::wstring& pressTarget, int rounds, bool each) {
  std::vector<TCompared> programs = compared;
  for (TCompared& program : programs) {
    program.Runs.assign(lengths.size(), TSeries{});
    if (!FileSize(program.Source, program.Bytes)) {
      Fail("cannot read the file", program.Source);
      return 1;
    }
  }
  const bool pressed = !pressTarget.empty();
  TPressReport report;
  if (pressed && !report.Create()) {
    Fail("cannot make the block and event the press target reports to", pressTarget);
    return 1;
  }

  TScratchFolder scratch;
  if (!scratch.Valid()) {
    Fail("cannot create the scratch folder", L"%TEMP%");
    return 1;
  }
  for (std::size_t p = 0; p < programs.size(); ++p) {
    programs[p].Placed = scratch.Place(programs[p].Source, L"program" + std::to_wstring(p), pressTarget);
    if (programs[p].Placed.empty()) {
      Fail("cannot copy the program", programs[p].Source);
      return 1;
    }
  }

  const TClock clock;
  for (int round = -1; round < rounds; ++round) {  // round -1 warms the caches and is not counted
    for (std::size_t l = 0; l < lengths.size(); ++l) {
      std::vector<TRun> runs(programs.size());
      for (const std::size_t p : RoundOrder(round, programs.size())) {
        if (!RunOnce(clock, programs[p].Placed, CommandLineFor(programs[p].Placed, lengths[l]),
                     Presses(lengths[l], pressed) ? &report : nullptr, runs[p]))
          return 1;
      }
      if (round < 0) continue;
      if (each) {
        std::printf("round %3d, %s:", round + 1, lengths[l].Name.c_str());
        for (std::size_t p = 0; p < programs.size(); ++p) {
          std::printf(" %s %.1f ms %.0f/%.0f KiB press %.1f close %.1f ms;", programs[p].Label.c_str(),
                      runs[p].StartupMs, runs[p].PrivateKiB, runs[p].PeakWorkingSetKiB, runs[p].PressMs,
                      runs[p].CloseMs);
        }
        std::printf("\n");
      }
      for (std::size_t p = 0; p < programs.size(); ++p) programs[p].Runs[l].Add(runs[p], Presses(lengths[l], pressed));
    }
  }

  std::printf(
      "Varnel against %zu floor(s): %d measured rounds after one warm-up round; in each, every program\n"
      "once at each command line%s\n",
      programs.size() - 1, rounds, pressed ? ", then Enter pressed in its window" : "");
  std::printf(
      "  floors: plain Win32 windows, no C++ runtime, the same controls, icon group and manifest declarations\n");
  if (pressed)
    std::printf("  press: from Enter's key-down (SendInput) to the first instruction of the target Start launches\n");
  if (rounds < KRoughPairs) std::printf("  (fewer than %d rounds: the intervals are wide)\n", KRoughPairs);
  for (std::size_t l = 0; l < lengths.size(); ++l)
    PrintLength(programs, l, lengths[l], rounds, Presses(lengths[l], pressed));

  std::printf("File sizes:\n");
  for (const TCompared& program : programs) {
    std::printf("  %-18s %llu bytes (%.1f KiB)\n", program.Label.c_str(), program.Bytes,
                static_cast<double>(program.Bytes) / 1024.0);
  }
  std::printf(
      "Targets, one row per command line, each ratio against the floor it is highest against of those judged\n"
      "(median of the round ratios, %.0f %% interval, met when the median is at or below the target; start-up\n"
      "and press also need the interval to reach down to 1.00): start-up <= %.2f, private memory <= %.2f,\n"
      "peak working set <= %.2f%s\n",
      KConfidence * 100, KStartupRatioTarget, KPrivateRatioTarget, KWorkingSetRatioTarget,
      pressed ? ", press <= 1.01" : "");
  std::printf("  against:");
  for (std::size_t f = 1; f < programs.size(); ++f)
    if (programs[f].Judged) std::printf(" [%s] %s", FloorMark(programs, f).c_str(), programs[f].Label.c_str());
  std::printf("\n  %-10s %-30s %-30s %-30s%s\n", "line", "start-up", "private memory", "peak working set",
              pressed ? " press" : "");
  bool allMet = true;
  for (std::size_t l = 0; l < lengths.size(); ++l) {
    const TSeries& varnel = programs[0].Runs[l];
    const auto against = [&](std::vector<double> TSeries::*figure, double target, bool reachOne) {
      const std::size_t f = HardestFloor(programs, l, figure);
      const std::string cell = TargetCell(EstimateMedian(Ratios(varnel.*figure, programs[f].Runs[l].*figure)), target,
                                          reachOne, allMet);
      return cell + " [" + FloorMark(programs, f) + "]";
    };
    const std::string startup = against(&TSeries::Startup, KStartupRatioTarget, true);
    const std::string memory = against(&TSeries::Private, KPrivateRatioTarget, false);
    const std::string workingSet = against(&TSeries::WorkingSet, KWorkingSetRatioTarget, false);
    const std::string press = Presses(lengths[l], pressed) ? against(&TSeries::Press, KStartupRatioTarget, true)
                              : pressed                    ? std::string("not timed: Windows would not launch it")
                                                           : std::string();
    std::printf("  %-10s %-30s %-30s %-30s %s\n", lengths[l].Name.c_str(), startup.c_str(), memory.c_str(),
                workingSet.c_str(), press.c_str());
  }
  const ULONGLONG varnelBytes = programs[0].Bytes;
  std::printf("  %-18s <= %llu bytes (%llu KiB): %llu bytes, margin %+lld: %s\n", "Varnel.exe", KExeSizeTarget,
              KExeSizeTarget / 1024, varnelBytes,
              static_cast<long long>(KExeSizeTarget) - static_cast<long long>(varnelBytes),
              Verdict(varnelBytes <= KExeSizeTarget));
  std::printf("  all ratio targets: %s\n", Verdict(allMet));
  return 0;
}

// One step of the traced start-up: its name and its stamp, the end of it.
struct TStamp {
  std::string Step;
  LONGLONG At;
};

// The traced program's marks, one "<stamp> <step>" line each, read from its
// standard output once it has exited.
bool ReadMarks(HANDLE pipe, std::vector<TStamp>& marks, const std::wstring& exe) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.rfind("dropped ", 0) == 0) return Fail("the traced program dropped marks: its table is too small", exe);
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) return Fail("the traced program wrote a line that is no mark", exe);
    marks.push_back(TStamp{line.substr(blank + 1), std::strtoll(line.c_str(), nullptr, 10)});
  }
  if (marks.empty()) return Fail("the traced program wrote no marks; is it the traced build?", exe);
  return true;
}

// Starts the traced program once and returns its steps: the probe's own stamp
// before CreateProcessW, then the program's marks, then the probe's stamp when
// the idle window answered.
bool TraceOnce(const TClock& clock, const std::wstring& exe, const TLength& length, std::vector<TStamp>& stamps,
               double& createMs) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  // Large enough for every mark, so that the program never waits on the pipe.
  if (!::CreatePipe(&readEnd, &writeEnd, &inherited, 1 << 16)) return Fail("CreatePipe failed", exe);
  const THandle reader(readEnd);
  THandle writer(writeEnd);
  ::SetHandleInformation(reader.Get(), HANDLE_FLAG_INHERIT, 0);

  TChildProcess child;
  if (!child.Start(exe, CommandLineFor(exe, length), writer.Get())) return false;
  writer.Reset();  // the child's copy is the only one left, so its exit ends the pipe
  if (!child.WaitUntilReady(clock, exe)) return false;
  LONGLONG exited = 0;
  if (!child.Close(exe, exited)) return false;
  createMs = clock.Ms(child.Started(), child.Created());
  stamps.clear();
  stamps.push_back(TStamp{"CreateProcessW called", child.Started()});
  if (!ReadMarks(reader.Get(), stamps, exe)) return false;
  stamps.push_back(TStamp{"message loop: idle, the window answers", child.Ready()});
  for (std::size_t i = 1; i < stamps.size(); ++i) {
    if (stamps[i].At < stamps[i - 1].At) return Fail("the stamps are out of order", exe);
  }
  return true;
}

// The steps of one traced program over all its runs.
struct TTracedProgram {
  std::wstring Path;
  std::vector<std::string> Steps;
  std::vector<std::vector<double>> Costs;  // per step, one value a run
  std::vector<double> Totals, Creates;
  std::vector<TEstimate> Estimates;
  double SumOfMedians = 0;

  bool Add(const TClock& clock, const std::vector<TStamp>& stamps, double createMs, bool warmUp) {
    if (Steps.empty()) {
      for (std::size_t i = 1; i < stamps.size(); ++i) Steps.push_back(stamps[i].Step);
      Costs.resize(Steps.size());
    }
    if (stamps.size() != Steps.size() + 1) return Fail("the runs passed different marks", Path);
    for (std::size_t i = 1; i < stamps.size(); ++i) {
      if (stamps[i].Step != Steps[i - 1]) return Fail("the runs passed different marks", Path);
    }
    if (warmUp) return true;
    for (std::size_t i = 1; i < stamps.size(); ++i) Costs[i - 1].push_back(clock.Ms(stamps[i - 1].At, stamps[i].At));
    Totals.push_back(clock.Ms(stamps.front().At, stamps.back().At));
    Creates.push_back(createMs);
    return true;
  }

  void Summarise() {
    for (const std::vector<double>& step : Costs) {
      Estimates.push_back(EstimateMedian(step));
      SumOfMedians += Estimates.back().Median;
    }
  }
};

void PrintTrace(const TTracedProgram& program, int runs) {
  std::printf("Start-up of %s, step by step: %d runs after one warm-up run\n", Narrow(program.Path).c_str(), runs);
  std::printf("Each step runs from the mark before it to its own; median cost with its %.0f %% interval,\n",
              KConfidence * 100);
  std::printf("share of the sum of the medians (%.2f ms).\n", program.SumOfMedians);
  std::printf("  %-62s %9s  %-17s %6s\n", "step (ends at)", "median ms", "interval", "share");
  for (std::size_t i = 0; i < program.Steps.size(); ++i) {
    const TEstimate& e = program.Estimates[i];
    char interval[40];
    std::snprintf(interval, sizeof interval, "%.2f to %.2f", e.Low, e.High);
    std::printf("  %-62s %9.2f  %-17s %5.1f%%\n", program.Steps[i].c_str(), e.Median, interval,
                program.SumOfMedians > 0 ? e.Median * 100.0 / program.SumOfMedians : 0.0);
  }
  const TEstimate total = EstimateMedian(program.Totals);
  std::printf("  %-62s %9.2f  %.2f to %.2f\n", "total, CreateProcessW to the idle window (median of the runs)",
              total.Median, total.Low, total.High);
  const TEstimate create = EstimateMedian(program.Creates);
  std::printf("  (CreateProcessW itself returned after %.2f ms, %.2f to %.2f; the program starts meanwhile)\n",
              create.Median, create.Low, create.High);
}

// Step by step, the second program's medians against the first's, and the
// median of the run-by-run differences with its interval (the runs were
// made in turn, so run i of one and run i of the other form a pair). Steps
// that only one of them has show a dash for the other.
void PrintTraceComparison(const TTracedProgram& first, const TTracedProgram& second) {
  std::printf("Medians side by side, ms: first %s, second %s\n", Narrow(first.Path).c_str(),
              Narrow(second.Path).c_str());
  std::printf("  %-62s %9s %9s %9s  %s\n", "step (ends at)", "first", "second", "change", "interval");
  std::vector<std::string> steps = first.Steps;
  for (const std::string& step : second.Steps)
    if (std::find(steps.begin(), steps.end(), step) == steps.end()) steps.push_back(step);
  const auto paired = [](const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> differences;
    for (std::size_t run = 0; run < a.size() && run < b.size(); ++run) differences.push_back(b[run] - a[run]);
    return EstimateMedian(differences);
  };
  const auto indexOf = [](const TTracedProgram& program, const std::string& step) {
    return static_cast<std::size_t>(std::find(program.Steps.begin(), program.Steps.end(), step) -
                                    program.Steps.begin());
  };
  for (const std::string& step : steps) {
    const std::size_t a = indexOf(first, step), b = indexOf(second, step);
    const bool inFirst = a < first.Steps.size(), inSecond = b < second.Steps.size();
    char left[16] = "-", right[16] = "-", change[16] = "", interval[40] = "";
    if (inFirst) std::snprintf(left, sizeof left, "%.2f", first.Estimates[a].Median);
    if (inSecond) std::snprintf(right, sizeof right, "%.2f", second.Estimates[b].Median);
    if (inFirst && inSecond) {
      const TEstimate d = paired(first.Costs[a], second.Costs[b]);
      std::snprintf(change, sizeof change, "%+.2f", d.Median);
      std::snprintf(interval, sizeof interval, "%+.2f to %+.2f", d.Low, d.High);
    }
    std::printf("  %-62s %9s %9s %9s  %s\n", step.c_str(), left, right, change, interval);
  }
  const TEstimate d = paired(first.Totals, second.Totals);
  std::printf("  %-62s %9.2f %9.2f %+9.2f  %+.2f to %+.2f\n", "total (median of the runs)",
              EstimateMedian(first.Totals).Median, EstimateMedian(second.Totals).Median, d.Median, d.Low, d.High);
}

// Runs one traced program, or two in turn (a b a b ...) so that the machine's
// load touches both alike.
int Trace(const std::vector<std::wstring>& sources, const TLength& length, int runs, bool each) {
  TScratchFolder scratch;
  if (!scratch.Valid()) {
    Fail("cannot create the scratch folder", L"%TEMP%");
    return 1;
  }
  std::vector<TTracedProgram> programs(sources.size());
  std::vector<std::wstring> placed;
  for (std::size_t p = 0; p < sources.size(); ++p) {
    programs[p].Path = sources[p];
    placed.push_back(scratch.Place(sources[p], L"traced" + std::to_wstring(p + 1)));
    if (placed.back().empty()) {
      Fail("cannot copy the program", sources[p]);
      return 1;
    }
  }

  const TClock clock;
  for (int run = -1; run < runs; ++run) {  // run -1 warms the caches and is not counted
    for (std::size_t p = 0; p < programs.size(); ++p) {
      std::vector<TStamp> stamps;
      double createMs = 0;
      if (!TraceOnce(clock, placed[p], length, stamps, createMs)) return 1;
      if (!programs[p].Add(clock, stamps, createMs, run < 0)) return 1;
      if (each && run >= 0) {
        std::printf("run %3d, program %zu: %.1f ms:", run + 1, p + 1, programs[p].Totals.back());
        for (const std::vector<double>& step : programs[p].Costs) std::printf(" %.2f", step.back());
        std::printf("\n");
      }
    }
  }
  for (TTracedProgram& program : programs) {
    program.Summarise();
    PrintTrace(program, runs);
  }
  if (programs.size() == 2) PrintTraceComparison(programs[0], programs[1]);
  return 0;
}

bool ParseCount(const wchar_t* text, int& count) {
  wchar_t* end = nullptr;
  const long value = std::wcstol(text, &end, 10);
  if (end == text || *end != L'\0' || value < 1 || value > 1000000) return false;
  count = static_cast<int>(value);
  return true;
}

}  // namespace

// A comma-separated list of lengths, each as ParseLength takes it.
bool ParseLengths(const std::wstring& text, std::vector<TLength>& lengths) {
  lengths.clear();
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(L',', at), text.size());
    TLength length;
    if (!ParseLength(text.substr(at, comma - at), length)) return false;
    lengths.push_back(length);
    at = comma + 1;
  }
  return !lengths.empty();
}

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return Usage();
  const bool trace = std::wstring(argv[1]) == L"--trace";
  int count = KDefaultRounds;  // rounds, or traced runs, as many
  bool each = false;
  std::vector<TLength> lengths(1);
  std::wstring pressTarget;
  // A second traced program, when given, is compared with the first; a
  // comparison takes Varnel and any number of floors, judged or only shown.
  std::vector<std::wstring> traced;
  std::vector<TCompared> compared;
  int i = trace ? 2 : 1;
  if (trace) {
    traced.emplace_back(argv[i++]);
    if (i < argc && argv[i][0] != L'-') traced.emplace_back(argv[i++]);
  } else {
    for (; i < argc && argv[i][0] != L'-'; ++i) {
      compared.emplace_back();
      compared.back().Source = argv[i];
      compared.back().Label = compared.size() == 1 ? std::string("Varnel") : LabelOf(argv[i]);
    }
    if (compared.size() < 2) return Usage();
  }
  for (; i < argc; ++i) {
    const std::wstring option = argv[i];
    if (option == L"--each") {
      each = true;
    } else if (option == (trace ? L"--runs" : L"--rounds") && i + 1 < argc) {
      if (!ParseCount(argv[++i], count)) return Usage();
    } else if (option == L"--length" && trace && i + 1 < argc) {
      if (!ParseLength(argv[++i], lengths[0])) return Usage();
    } else if (option == L"--lengths" && !trace && i + 1 < argc) {
      if (!ParseLengths(argv[++i], lengths)) return Usage();
    } else if (option == L"--press" && !trace && i + 1 < argc) {
      pressTarget = argv[++i];
    } else if (option == L"--shown" && !trace && i + 1 < argc) {
      compared.emplace_back();
      compared.back().Source = argv[++i];
      compared.back().Label = LabelOf(argv[i]);
      compared.back().Judged = false;
    } else {
      return Usage();
    }
  }
  if (trace) return Trace(traced, lengths[0], count, each);
  return Compare(compared, lengths, pressTarget, count, each);
}
