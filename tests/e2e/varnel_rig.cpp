#include "varnel_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <utility>

#include "built_file.h"
#include "keymap_sync.h"
#include "record_format.h"

#ifndef BS_TYPEMASK
#define BS_TYPEMASK 0x0000000FL
#endif

namespace e2e {
namespace {

const std::wstring& ProgramPath() {
  static const std::wstring path = BuiltFile(VARNEL_E2E_PROGRAM);
  return path;
}

const std::wstring& RecorderPath() {
  static const std::wstring path = BuiltFile(VARNEL_E2E_RECORDER);
  return path;
}

// Rectangles of a per-monitor aware window are only comparable from a
// process that is DPI aware itself; unaware callers would see scaled values.
// A user32 function newer than Windows 7, or null where it is missing.
template <typename TFunction>
TFunction User32Function(const char* name) {
  const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  const FARPROC proc = user32 ? ::GetProcAddress(user32, name) : nullptr;
  TFunction function = nullptr;
  static_assert(sizeof(proc) == sizeof(function), "function pointer sizes differ");
  std::memcpy(&function, &proc, sizeof(function));
  return function;
}

void BecomeDpiAware() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  using TSetContext = BOOL(WINAPI*)(HANDLE);
  const TSetContext setContext = User32Function<TSetContext>("SetProcessDpiAwarenessContext");
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 is ((HANDLE)-4).
  if (!setContext || !setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) {
    ::SetProcessDPIAware();
  }
}

std::wstring TempRoot() {
  static std::atomic<unsigned> counter{0};
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  std::wstring root = temp;
  if (root.empty() || root.back() != L'\\') root += L'\\';
  return root + L"varnel-e2e-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::GetTickCount()) +
         L"-" + std::to_wstring(counter++) + L"\\";
}

// A drive or UNC path in "\\?\" form. Windows' file functions refuse a path
// of MAX_PATH units or more without it; Wine does not, so only a run on
// Windows would show a path that lacks it. (The rig's folders stay far below
// CreateDirectoryW's own limit of MAX_PATH - 12.)
std::wstring Extended(const std::wstring& path) {
  if (path.compare(0, 4, L"\\\\?\\") == 0) return path;
  if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + path.substr(2);
  return L"\\\\?\\" + path;
}

std::wstring ForFileApi(const std::wstring& path) { return path.size() < MAX_PATH ? path : Extended(path); }

std::wstring WithoutPrefix(const std::wstring& path) {
  if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + path.substr(8);
  if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
  return path;
}

bool DeleteTree(const std::wstring& dir) {  // dir ends in a backslash
  WIN32_FIND_DATAW data;
  TFindHandle find(::FindFirstFileW(ForFileApi(dir + L"*").c_str(), &data));
  if (find) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = dir + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteTree(path + L"\\");
      } else {
        ::SetFileAttributesW(ForFileApi(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(ForFileApi(path).c_str());
      }
    } while (::FindNextFileW(find.Get(), &data));
  }
  find.Reset();
  return ::RemoveDirectoryW(ForFileApi(dir).c_str()) != 0;
}

std::vector<std::wstring> SplitAtNul(const std::wstring& s) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == L'\0') {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// A record is complete once it has its name: the stand-in closes it before
// the rename. But MoveFileW may rename through a handle of its own opened for
// delete access, closed only after the new name is there; an open that does
// not share delete would be refused while it lasts. So the reader shares
// everything, and a record it still cannot read is a failure, never an empty
// record.
std::wstring ReadRecordFile(const std::wstring& path) {
  TFileHandle file(::CreateFileW(ForFileApi(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    ADD_FAILURE() << "cannot open the record " << testing::PrintToString(path) << ": error " << ::GetLastError();
    return {};
  }
  const DWORD bytes = ::GetFileSize(file.Get(), nullptr);
  std::wstring content(bytes / sizeof(wchar_t), L'\0');
  DWORD read = 0;
  if (bytes && !::ReadFile(file.Get(), content.data(), bytes, &read, nullptr)) {
    ADD_FAILURE() << "cannot read the record " << testing::PrintToString(path) << ": error " << ::GetLastError();
    return {};
  }
  content.resize(read / sizeof(wchar_t));
  return content;
}

ULONGLONG Join(DWORD high, DWORD low) { return (ULONGLONG{high} << 32) | low; }

struct TWindowSearch {
  DWORD ProcessId;
  HWND Found;
};

BOOL CALLBACK FindMainWindow(HWND w, LPARAM param) {
  auto* search = reinterpret_cast<TWindowSearch*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(w, &pid);
  if (pid == search->ProcessId && ::IsWindowVisible(w) && ClassOf(w) == L"Tf_Varnel") {
    search->Found = w;
    return FALSE;
  }
  return TRUE;
}

// The failure message when the keys' window is not the one in front.
std::string NotInFront(HWND wanted) {
  return "keys not sent: " + DescribeWindow(wanted) + " is not in front, " + DescribeWindow(::GetForegroundWindow()) +
         " is";
}

INPUT StrokeInput(const TKeyStroke& stroke) {
  INPUT in = KeyInput(stroke.Vk, stroke.Up);
  if (stroke.Extended) in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  return in;
}

void Send(std::vector<INPUT> inputs) {
  const UINT sent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  EXPECT_EQ(inputs.size(), sent) << "SendInput refused the keys";
  // The keys travel through the input queue; give the window a moment.
  ::Sleep(50);
}

}  // namespace

TVarnelRig::TVarnelRig(const std::wstring& exeName, bool withTarget, const char* hostProgram) {
  MakeFolders();
  PlaceFiles(exeName, withTarget, hostProgram);
}

TVarnelRig::TVarnelRig(TOwnPathLength ownPath, bool withTarget) {
  MakeFolders();
  const std::wstring extension = L".exe";
  const size_t fixed = FFolder.size() + extension.size();
  EXPECT_GT(ownPath.Units, fixed + 1) << "the folder alone is longer";
  PlaceFiles(std::wstring(ownPath.Units > fixed ? ownPath.Units - fixed : 1, L'L') + extension, withTarget, nullptr);
}

void TVarnelRig::MakeFolders() {
  BecomeDpiAware();
  RestoreLeftoverRegistryValues();
  FRoot = TempRoot();
  FFolder = FRoot + L"app\\";
  FWorkDir = FRoot + L"work\\";
  FRecordDir = FRoot + L"records\\";
  for (const std::wstring* dir : {&FRoot, &FFolder, &FWorkDir, &FRecordDir}) {
    EXPECT_TRUE(::CreateDirectoryW(ForFileApi(*dir).c_str(), nullptr)) << "cannot create folder";
  }
}

void TVarnelRig::PlaceFiles(const std::wstring& exeName, bool withTarget, const char* hostProgram) {
  const std::wstring program = hostProgram ? BuiltFile(hostProgram) : ProgramPath();
  FExePath = FFolder + exeName;
  const size_t dot = exeName.rfind(L'.');
  const std::wstring targetName = dot == std::wstring::npos
                                      ? exeName + L"-Renamed"
                                      : exeName.substr(0, dot) + L"-Renamed" + exeName.substr(dot);
  FTargetPath = FFolder + targetName;
  EXPECT_TRUE(::CopyFileW(ForFileApi(program).c_str(), ForFileApi(FExePath).c_str(), TRUE))
      << "cannot copy the program from " << testing::PrintToString(program);
  if (withTarget) {
    EXPECT_TRUE(::CopyFileW(ForFileApi(RecorderPath()).c_str(), ForFileApi(FTargetPath).c_str(), TRUE))
        << "cannot copy the stand-in from " << testing::PrintToString(RecorderPath());
  }
}

TVarnelRig::~TVarnelRig() {
  CloseAll();
  // A stand-in that has just written its record may still hold its own image.
  WaitUntil([&] { return DeleteTree(FRoot); }, std::chrono::milliseconds(5000));
}

void TVarnelRig::CloseAll() {
  for (auto& inst : FInstances) {
    if (!inst->Process) continue;
    if (::WaitForSingleObject(inst->Process.Get(), 0) == WAIT_OBJECT_0) continue;
    if (inst->Window) ::PostMessageW(inst->Window, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(inst->Process.Get(), 5000) != WAIT_OBJECT_0) {
      ::TerminateProcess(inst->Process.Get(), 99);
      ::WaitForSingleObject(inst->Process.Get(), 5000);
    }
  }
}

bool TVarnelRig::Start(const std::wstring& rawCommandLine) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  return Launch(rawCommandLine, si, true);
}

bool TVarnelRig::StartShown(const std::wstring& params, WORD showWindow, bool activates) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = showWindow;
  return Launch(L"\"" + FExePath + L"\" " + params, si, activates);
}

bool TVarnelRig::Launch(const std::wstring& rawCommandLine, const STARTUPINFOW& startup, bool activates) {
  auto inst = std::make_unique<TInstance>();
  // Varnel inherits our environment and hands it on to what it launches.
  ::SetEnvironmentVariableW(VARNEL_E2E_RECORD_DIR_VAR, FRecordDir.c_str());
  std::wstring buffer = rawCommandLine;  // CreateProcessW may write into it
  buffer.push_back(L'\0');
  STARTUPINFOW si = startup;
  PROCESS_INFORMATION pi{};
  TKeymapSync& sync = TKeymapSync::Get();
  if (!sync.RestPointer()) return false;
  // A window that takes the focus as it opens brings a report of the keymap;
  // one that does not brings none, and no window counts as synced.
  if (activates && !sync.Expect()) return false;
  if (!activates) sync.Forget();
  // Suspended until it may take the foreground: Windows lets a new process
  // activate its first window only with rights that this process hands on,
  // and only while this process holds them itself (Wine has no such rule).
  const BOOL created = ::CreateProcessW(FExePath.c_str(), buffer.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                                        nullptr, FWorkDir.c_str(), &si, &pi);
  if (!created) {
    ADD_FAILURE() << "CreateProcessW failed with error " << ::GetLastError();
    return false;
  }
  inst->Process.Reset(pi.hProcess);
  inst->Thread.Reset(pi.hThread);
  inst->ProcessId = pi.dwProcessId;
  ::AllowSetForegroundWindow(pi.dwProcessId);
  ::ResumeThread(pi.hThread);
  ::WaitForInputIdle(pi.hProcess, static_cast<DWORD>(kPatience.count()));
  TWindowSearch search{pi.dwProcessId, nullptr};
  WaitUntil([&] {
    search.Found = nullptr;
    ::EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
    return search.Found != nullptr;
  });
  inst->Window = search.Found;
  if (inst->Window) inst->ThreadId = ::GetWindowThreadProcessId(inst->Window, nullptr);
  FInstances.push_back(std::move(inst));
  if (!search.Found) {
    ADD_FAILURE() << "no visible Tf_Varnel window within " << kPatience.count() << " ms";
    return false;
  }
  if (activates && !sync.Await(search.Found, "the window opened", kPatience)) return false;
  // Opened over the pointer's resting place, the window had the pointer
  // enter it as well, and that report may have been the one seen.
  return sync.RestPointer();
}

namespace {
struct TExeWindowSearch {
  const std::wstring* ExePath;
  HWND Found;
};

std::wstring ImageOf(DWORD processId) {
  const THandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return {};
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!::QueryFullProcessImageNameW(process.Get(), 0, path.data(), &size)) return {};
  path.resize(size);
  return path;
}

BOOL CALLBACK FindWindowOfExe(HWND w, LPARAM param) {
  auto* search = reinterpret_cast<TExeWindowSearch*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(w, &pid);
  if (::IsWindowVisible(w) && ClassOf(w) == L"Tf_Varnel" && SamePath(ImageOf(pid), *search->ExePath)) {
    search->Found = w;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

bool TVarnelRig::StartThrough(const std::wstring& commandLine) {
  ::SetEnvironmentVariableW(VARNEL_E2E_RECORD_DIR_VAR, FRecordDir.c_str());
  TKeymapSync& sync = TKeymapSync::Get();
  if (!sync.RestPointer()) return false;
  sync.Forget();
  std::wstring buffer = commandLine;
  buffer.push_back(L'\0');
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, FWorkDir.c_str(),
                        &si, &pi)) {
    ADD_FAILURE() << "CreateProcessW failed with error " << ::GetLastError();
    return false;
  }
  const THandle starter(pi.hProcess);
  const THandle starterThread(pi.hThread);
  TExeWindowSearch search{&FExePath, nullptr};
  WaitUntil([&] {
    search.Found = nullptr;
    ::EnumWindows(FindWindowOfExe, reinterpret_cast<LPARAM>(&search));
    return search.Found != nullptr;
  });
  if (!search.Found) {
    ADD_FAILURE() << "no visible Tf_Varnel window of " << testing::PrintToString(FExePath) << " within "
                  << kPatience.count() << " ms";
    return false;
  }
  auto inst = std::make_unique<TInstance>();
  inst->Window = search.Found;
  inst->ThreadId = ::GetWindowThreadProcessId(search.Found, &inst->ProcessId);
  inst->Process.Reset(
      ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, inst->ProcessId));
  FInstances.push_back(std::move(inst));
  ::WaitForSingleObject(starter.Get(), static_cast<DWORD>(kPatience.count()));
  return sync.RestPointer();
}

bool TVarnelRig::StartByWineLoader(const std::wstring& exePath, const std::wstring& params) {
  if (!RunningUnderWine()) {
    ADD_FAILURE() << "Wine's loader is there only under Wine";
    return false;
  }
  if (params.find_first_of(L"\"'\\$`") != std::wstring::npos || exePath.find(L'\'') != std::wstring::npos) {
    ADD_FAILURE() << "cannot hand " << testing::PrintToString(exePath + L" " + params) << " through the shell";
    return false;
  }
  // Wine splits the line as Windows does, so the backslashes stay as they
  // are; the shell's single quotes keep them so too.
  return StartThrough(L"/bin/sh -c \"exec wine '" + exePath + L"' " + params + L"\"");
}

bool TVarnelRig::ExitsByItsButton(size_t i) {
  if (!Answers(i)) {
    ADD_FAILURE() << DescribeWindow(Window(i)) << " no longer answers";
    return false;
  }
  ::PostMessageW(Control(kExitId, i), BM_CLICK, 0, 0);
  if (!WaitForExit(i)) {
    ADD_FAILURE() << "still running " << kPatience.count() << " ms after Exit";
    return false;
  }
  EXPECT_EQ(0u, ExitCode(i));
  return ExitCode(i) == 0;
}

bool TVarnelRig::StartQuoted(const std::wstring& params) { return Start(L"\"" + FExePath + L"\" " + params); }

bool TVarnelRig::BringToFront(size_t i) {
  const HWND w = Window(i);
  TKeymapSync& sync = TKeymapSync::Get();
  const bool moves = ::GetForegroundWindow() != w;
  if (moves && !sync.Expect()) return false;
  // Windows refuses SetForegroundWindow to a process that lacks the rights;
  // they may come with the next input or activation, so keep asking.
  const bool front = WaitUntil([&] {
    if (::GetForegroundWindow() == w) return true;
    ::SetForegroundWindow(w);
    return false;
  });
  if (!front) {
    ADD_FAILURE() << "could not bring " << DescribeWindow(w) << " to the foreground within " << kPatience.count()
                  << " ms; in front is " << DescribeWindow(::GetForegroundWindow());
    return false;
  }
  if (moves && !sync.AwaitActivation(w, "bringing the window to the front", kPatience)) return false;
  // Activation sets the focus inside the window's own thread; wait for it.
  if (!WaitUntil([&] { return FocusedControl(i) != nullptr; })) {
    ADD_FAILURE() << DescribeWindow(w) << " is in front, but none of its controls took the focus";
    return false;
  }
  return true;
}

void TVarnelRig::PressKey(WORD vk, size_t i) {
  if (!BringToFront(i)) return;
  SendToFront(Window(i), {KeyInput(vk, false), KeyInput(vk, true)});
}

void TVarnelRig::PressChord(WORD modifier, WORD vk, size_t i) {
  if (!BringToFront(i)) return;
  SendToFront(Window(i),
              {KeyInput(modifier, false), KeyInput(vk, false), KeyInput(vk, true), KeyInput(modifier, true)});
}

void TVarnelRig::HoldKey(WORD vk, int downs, bool release, size_t i) {
  if (!BringToFront(i)) return;
  TKeymapSync& sync = TKeymapSync::Get();
  // The probe goes down beside the key: a report of the keymap during the
  // hold lets both go, and the probe stays up, so a report that came just
  // before a key-down, which that key-down hid, still shows.
  sync.PressCanary();
  // The system, not the rig, let go of the key: Varnel then meets a fresh
  // press where the test meant a repeat, and what it does is no verdict on
  // how it treats a held key.
  auto stillHeld = [&](const char* before, int n) {
    const bool keyDown = !sync.Holds(vk) || KeyDownNow(vk);
    if (keyDown && sync.CanaryDown()) return true;
    ADD_FAILURE() << "the system released the held key (virtual key " << vk << ") by itself before " << before << " "
                  << n << " of " << downs << (keyDown ? " (the probe held beside it went up)" : "")
                  << ": the hold is broken, not Varnel's handling of it";
    return false;
  };
  // One at a time, as far apart as repeats come.
  bool held = true;
  for (int n = 0; n < downs && held; ++n) {
    if (!(held = stillHeld("key-down", n + 1))) break;
    SendToFront(Window(i), {KeyInput(vk, false)});
    sync.NoteKey(vk, true);
  }
  if (release) {
    if (held) stillHeld("the key-up after key-down", downs);
    SendToFront(Window(i), {KeyInput(vk, true)});
    sync.NoteKey(vk, false);
  }
  sync.ReleaseCanary();
}

void TVarnelRig::HoldStrokes(const std::vector<TKeyStroke>& strokes, size_t i) {
  if (!BringToFront(i)) return;
  TKeymapSync& sync = TKeymapSync::Get();
  // The probe beside the keys, as in HoldKey.
  sync.PressCanary();
  std::set<std::pair<WORD, bool>> held;  // virtual key and extended flag
  std::set<WORD> downByState;            // virtual keys whose last stroke went down
  for (size_t n = 0; n < strokes.size(); ++n) {
    bool intact = sync.CanaryDown();
    for (const WORD vk : downByState) intact = intact && KeyDownNow(vk);
    if (!intact) {
      ADD_FAILURE() << "the system released a held key by itself before stroke " << n + 1 << " of " << strokes.size()
                    << ": the hold is broken, not Varnel's handling of it";
      break;
    }
    const TKeyStroke& k = strokes[n];
    SendToFront(Window(i), {StrokeInput(k)});
    if (k.Up) {
      held.erase({k.Vk, k.Extended});
      downByState.erase(k.Vk);
    } else {
      held.insert({k.Vk, k.Extended});
      downByState.insert(k.Vk);
    }
    sync.NoteKey(k.Vk, held.count({k.Vk, false}) != 0 || held.count({k.Vk, true}) != 0);
  }
  sync.ReleaseCanary();
}

void TVarnelRig::SendKeyEvent(WORD vk, bool up, bool extended) {
  TKeymapSync::Get().NoteKey(vk, !up);
  Send({StrokeInput({vk, up, extended})});
}

void TVarnelRig::TypeText(const std::wstring& text, size_t i) {
  // The keys are chosen for the layout's plain state; a desktop left with
  // Caps Lock on would turn every letter round.
  if ((::GetKeyState(VK_CAPITAL) & 1) != 0) {
    ADD_FAILURE() << "keys not sent: Caps Lock is on";
    return;
  }
  if (!BringToFront(i)) return;
  std::vector<INPUT> inputs;
  for (const wchar_t ch : text) {
    const SHORT scan = ::VkKeyScanW(ch);
    ASSERT_NE(-1, scan) << "no key for this character";
    const WORD vk = LOBYTE(scan);
    const bool shift = (HIBYTE(scan) & 1) != 0;
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, false));
    inputs.push_back(KeyInput(vk, false));
    inputs.push_back(KeyInput(vk, true));
    if (shift) inputs.push_back(KeyInput(VK_SHIFT, true));
  }
  SendToFront(Window(i), inputs);
}

void TVarnelRig::SendToFront(HWND w, std::vector<INPUT> inputs) {
  // The last look before the keys go: something may have come up in between.
  if (::GetForegroundWindow() != w) {
    ADD_FAILURE() << NotInFront(w);
    return;
  }
  const std::string notReady = TKeymapSync::Get().WhyNotReady(w);
  if (!notReady.empty()) {
    ADD_FAILURE() << "keys not sent: " << notReady;
    return;
  }
  Send(std::move(inputs));
}

void TVarnelRig::ClickAt(HWND control, POINT client) {
  POINT screen = client;
  ::ClientToScreen(control, &screen);
  const HWND there = ::WindowFromPoint(screen);
  ASSERT_EQ(control, there) << "click not sent: " << DescribeWindow(there) << " covers the point on "
                            << DescribeWindow(control);
  // Two reports of the keymap may come, one as the pointer enters the window
  // and one as a click into an inactive window gives it the focus: each is
  // waited for before the next step, so neither can pass for the other.
  TKeymapSync& sync = TKeymapSync::Get();
  const HWND top = ::GetAncestor(control, GA_ROOT);
  const HWND front = ::GetForegroundWindow();
  ASSERT_TRUE(sync.Expect());
  ASSERT_TRUE(::SetCursorPos(screen.x, screen.y));
  ASSERT_TRUE(sync.Await(front, "the pointer entered the window", kPatience));
  const bool activates = front != top;
  if (activates) {
    ASSERT_TRUE(sync.Expect());
  }
  INPUT down{};
  down.type = INPUT_MOUSE;
  down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  INPUT up = down;
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  Send({down, up});
  if (activates) {
    EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == top; }))
        << "the click did not bring " << DescribeWindow(top) << " to the front";
    EXPECT_TRUE(sync.AwaitActivation(top, "the click brought the window to the front", kPatience));
  }
  // Leaving the window sends no report; staying would risk one whenever a
  // window moves under the pointer.
  EXPECT_TRUE(sync.RestPointer());
}

HWND TVarnelRig::FocusedControl(size_t i) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!::GetGUIThreadInfo(Instance(i).ThreadId, &info)) return nullptr;
  return info.hwndFocus;
}

bool TVarnelRig::WaitForFocus(HWND control, size_t i) {
  return WaitUntil([&] { return FocusedControl(i) == control; });
}

bool TVarnelRig::WaitForExit(size_t i, std::chrono::milliseconds patience) {
  return ::WaitForSingleObject(Instance(i).Process.Get(), static_cast<DWORD>(patience.count())) == WAIT_OBJECT_0;
}

DWORD TVarnelRig::ExitCode(size_t i) {
  DWORD code = STILL_ACTIVE;
  ::GetExitCodeProcess(Instance(i).Process.Get(), &code);
  return code;
}

bool TVarnelRig::Answers(size_t i, std::chrono::milliseconds patience) {
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutW(Window(i), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, static_cast<UINT>(patience.count()),
                               &result) != 0;
}

namespace {
struct TOtherSearch {
  DWORD ProcessId;
  HWND Main;
  HWND Found;
};

BOOL CALLBACK FindOtherWindow(HWND w, LPARAM param) {
  auto* search = reinterpret_cast<TOtherSearch*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(w, &pid);
  if (pid == search->ProcessId && w != search->Main && ::IsWindowVisible(w)) {
    search->Found = w;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

HWND TVarnelRig::OtherWindow(size_t i) {
  TOtherSearch search{Instance(i).ProcessId, Window(i), nullptr};
  ::EnumWindows(FindOtherWindow, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

bool TVarnelRig::DismissShellMessage(std::chrono::milliseconds patience, size_t i) {
  HWND box = nullptr;
  WaitUntil([&] { return (box = OtherWindow(i)) != nullptr; }, patience);
  if (!box) return false;
  // The box took the focus by itself, and gives it back as it closes.
  TKeymapSync::Get().Forget();
  EXPECT_EQ(Window(i), ::GetWindow(box, GW_OWNER)) << "the message belongs to Varnel's window";
  ::PostMessageW(box, WM_CLOSE, 0, 0);
  if (!WaitUntil([&] { return !::IsWindow(box); }, std::chrono::milliseconds(3000))) {
    // A box that ignores WM_CLOSE takes Enter on its button.
    WaitUntil([&] { return ::SetForegroundWindow(box) && ::GetForegroundWindow() == box; });
    // One press, down and up at once: a report of the keymap between them
    // would change nothing, so the box's focus-in is not waited for.
    if (::GetForegroundWindow() == box) {
      Send({KeyInput(VK_RETURN, false), KeyInput(VK_RETURN, true)});
    } else {
      ADD_FAILURE() << NotInFront(box);
    }
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box); })) << "the shell's message box stayed";
  }
  return true;
}

std::vector<TRecord> TVarnelRig::Records() const {
  struct TFound {
    ULONGLONG Created;
    std::wstring Name;
  };
  std::vector<TFound> found;
  WIN32_FIND_DATAW data;
  TFindHandle find(::FindFirstFileW(ForFileApi(FRecordDir + L"*" VARNEL_E2E_RECORD_SUFFIX).c_str(), &data));
  if (find) {
    do {
      found.push_back({Join(data.ftCreationTime.dwHighDateTime, data.ftCreationTime.dwLowDateTime), data.cFileName});
    } while (::FindNextFileW(find.Get(), &data));
  }
  std::sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) {
    return a.Created != b.Created ? a.Created < b.Created : a.Name < b.Name;
  });
  std::vector<TRecord> records;
  for (const TFound& f : found) {
    const std::vector<std::wstring> parts = SplitAtNul(ReadRecordFile(FRecordDir + f.Name));
    TRecord r;
    if (parts.size() > 0) r.CommandLine = parts[0];
    if (parts.size() > 1) r.CurrentDirectory = parts[1];
    if (parts.size() > 2) r.ModulePath = parts[2];
    if (parts.size() > 3) r.UsesShowWindow = parts[3] == L"1";
    if (parts.size() > 4 && !parts[4].empty()) r.ShowWindow = std::stoi(parts[4]);
    records.push_back(r);
  }
  return records;
}

std::vector<TRecord> TVarnelRig::WaitForRecords(size_t count, std::chrono::milliseconds patience) const {
  std::vector<TRecord> records;
  WaitUntil(
      [&] {
        records = Records();
        return records.size() >= count;
      },
      patience);
  return records;
}

std::vector<TFolderEntry> TVarnelRig::ListFolder() const {
  std::vector<TFolderEntry> entries;
  WIN32_FIND_DATAW data;
  TFindHandle find(::FindFirstFileW(ForFileApi(FFolder + L"*").c_str(), &data));
  if (find) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      entries.push_back({name, Join(data.nFileSizeHigh, data.nFileSizeLow),
                         Join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)});
    } while (::FindNextFileW(find.Get(), &data));
  }
  std::sort(entries.begin(), entries.end(),
            [](const TFolderEntry& a, const TFolderEntry& b) { return a.Name < b.Name; });
  return entries;
}

std::wstring ClassOf(HWND w) {
  wchar_t name[256] = {};
  ::GetClassNameW(w, name, 256);
  // Version-6 controls may be registered under a versioned name such as
  // "6.0.2600.2982!Button"; what the user has is the plain class.
  std::wstring s = name;
  const size_t bang = s.rfind(L'!');
  return bang == std::wstring::npos ? s : s.substr(bang + 1);
}

std::wstring TextOf(HWND w) {
  // WM_GETTEXT is marshalled across processes; GetWindowTextW would not ask
  // another process's edit control for its current text.
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(w, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return L"<hung>";
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  ::SendMessageTimeoutW(w, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                        &copied);
  text.resize(copied);
  return text;
}

TRect ClientRectOf(HWND control) {
  RECT r{};
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

SIZE ClientSizeOf(HWND w) {
  RECT r{};
  ::GetClientRect(w, &r);
  return {r.right - r.left, r.bottom - r.top};
}

std::string DescribeWindow(HWND w) {
  if (!w) return "no window";
  DWORD pid = 0;
  ::GetWindowThreadProcessId(w, &pid);
  return "window of class " + testing::PrintToString(ClassOf(w)) + " captioned " + testing::PrintToString(TextOf(w)) +
         " (process " + std::to_string(pid) + ")";
}

int DpiOf(HWND w) {
  // GetDpiForWindow came with Windows 10 1607; older systems have one DPI
  // for the whole session.
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  const TGetDpiForWindow getDpi = User32Function<TGetDpiForWindow>("GetDpiForWindow");
  // Wine 8 has one DPI for all monitors, but answers GetDpiForWindow for a
  // per-monitor aware window of another process with 96 whatever the DPI.
  if (getDpi && w && !RunningUnderWine()) {
    const UINT dpi = getDpi(w);
    if (dpi != 0) return static_cast<int>(dpi);
  }
  const HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int Scaled(int design, int dpi) { return ::MulDiv(design, dpi, 96); }

std::wstring PathOfBuiltFile(const char* builtPath) { return BuiltFile(builtPath); }

bool IsDefaultButton(HWND button) {
  return (static_cast<DWORD>(::GetWindowLongW(button, GWL_STYLE)) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

DWORD SelectionOf(HWND edit) {
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(edit, EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
  return static_cast<DWORD>(result);
}

TSplitCommandLine SplitProgramToken(const std::wstring& commandLine) {
  if (!commandLine.empty() && commandLine[0] == L'"') {
    const size_t close = commandLine.find(L'"', 1);
    if (close == std::wstring::npos) return {commandLine.substr(1), L""};
    return {commandLine.substr(1, close - 1), commandLine.substr(close + 1)};
  }
  const size_t blank = commandLine.find_first_of(L" \t");
  if (blank == std::wstring::npos) return {commandLine, L""};
  return {commandLine.substr(0, blank), commandLine.substr(blank)};
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  auto normal = [](std::wstring p) {
    wchar_t longer[MAX_PATH * 4] = {};
    // A short form under MAX_PATH can have a long form beyond it; should the
    // plain call refuse to build that, the "\\?\" form is asked. Not first:
    // Wine's GetLongPathNameW hands a "\\?\" path back unchanged.
    const std::wstring asked = ForFileApi(p);
    DWORD n = ::GetLongPathNameW(asked.c_str(), longer, MAX_PATH * 4);
    if ((n == 0 || n >= MAX_PATH * 4) && asked == p) n = ::GetLongPathNameW(Extended(p).c_str(), longer, MAX_PATH * 4);
    if (n != 0 && n < MAX_PATH * 4) p = WithoutPrefix(longer);
    while (p.size() > 3 && p.back() == L'\\') p.pop_back();
    return p;
  };
  const std::wstring x = normal(a), y = normal(b);
  return ::CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(), static_cast<int>(y.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace e2e
