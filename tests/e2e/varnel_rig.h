#pragma once
// Drives the real program the way a user would: lays out a fresh folder with
// Varnel under a chosen name (and the stand-in target beside it, or not),
// starts it with an exact raw command line from a different current
// directory, finds its window and controls, types on the keyboard and reads
// what the stand-in recorded. Every wait is bounded.
#include <windows.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "under_wine.h"
#include "unique_handle.h"
#include "user_registry.h"

namespace e2e {

// Control identifiers the main window gives its children.
constexpr int kLabelId = 1000;
constexpr int kEditId = 1001;
constexpr int kStartId = 1002;
constexpr int kExitId = IDCANCEL;

constexpr std::chrono::milliseconds kPatience{10000};

// One launch of the stand-in as it saw itself.
struct TRecord {
  std::wstring CommandLine;
  std::wstring CurrentDirectory;
  std::wstring ModulePath;
  // What STARTUPINFO carried: whether STARTF_USESHOWWINDOW was set, and
  // wShowWindow (-1 when the record does not say).
  bool UsesShowWindow = false;
  int ShowWindow = -1;
};

// Name, size and write time of every entry, to tell whether a folder changed.
struct TFolderEntry {
  std::wstring Name;
  ULONGLONG Size = 0;
  ULONGLONG WriteTime = 0;
  bool operator==(const TFolderEntry& o) const { return Name == o.Name && Size == o.Size && WriteTime == o.WriteTime; }
};

struct TRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

// One key-down or key-up of a key as the keyboard has it. Enter is there
// twice, as one virtual key: the keypad's has the extended-key flag.
struct TKeyStroke {
  WORD Vk = 0;
  bool Up = false;
  bool Extended = false;
};

// One running Varnel process and its window.
struct TInstance {
  THandle Process;
  THandle Thread;
  DWORD ProcessId = 0;
  DWORD ThreadId = 0;
  HWND Window = nullptr;
};

// Asks for an own path of exactly this many code units: the exe's name is
// padded to fill it.
struct TOwnPathLength {
  size_t Units;
};

class TVarnelRig {
public:
  // exeName: the file name Varnel is copied under; withTarget: whether the
  // stand-in is put beside it under the renamed name; hostProgram: another
  // build to copy instead of Varnel.exe (by the path the build gives for it,
  // see PathOfBuiltFile).
  TVarnelRig(const std::wstring& exeName, bool withTarget, const char* hostProgram = nullptr);
  TVarnelRig(TOwnPathLength ownPath, bool withTarget);
  ~TVarnelRig();
  TVarnelRig(const TVarnelRig&) = delete;
  TVarnelRig& operator=(const TVarnelRig&) = delete;

  const std::wstring& Folder() const { return FFolder; }  // ends in a backslash
  const std::wstring& ExePath() const { return FExePath; }
  const std::wstring& TargetPath() const { return FTargetPath; }
  const std::wstring& WorkDirectory() const { return FWorkDir; }      // Varnel's current directory
  const std::wstring& RecordDirectory() const { return FRecordDir; }  // ends in a backslash

  // Starts Varnel with exactly this raw command line and waits for its window
  // and, under Wine, for the window's thread to have taken the X focus (see
  // keymap_sync.h). The new instance gets the next index; false (and a test
  // failure) when no window comes.
  [[nodiscard]] bool Start(const std::wstring& rawCommandLine);
  // The usual way a caller starts it: quoted own path, a blank, the parameters.
  [[nodiscard]] bool StartQuoted(const std::wstring& params);
  // The same for a caller that asks for a show state through its STARTUPINFO
  // (STARTF_USESHOWWINDOW, wShowWindow). `activates`: whether the window
  // takes the focus as it opens, which is then waited for as Start waits; a
  // window that does not gets keys only after BringToFront.
  [[nodiscard]] bool StartShown(const std::wstring& params, WORD showWindow, bool activates);
  // Has another program start Varnel, such as cmd with its start command:
  // runs this command line in Varnel's current directory and finds the window
  // of the process that runs Varnel's exe. No focus-in is waited for, so no
  // keys may go to the window before BringToFront.
  [[nodiscard]] bool StartThrough(const std::wstring& commandLine);
  // Under Wine: has Wine's loader start the exe from the host side by this
  // path, as "wine PATH PARAMS" typed at a shell does (through /bin/sh,
  // which Wine starts as a host program). Only that way does Wine report the
  // own path in the short form it was started by; its CreateProcessW
  // reports the long one. params hold no quotes, backslashes, "$" or "`".
  // Found and waited for as StartThrough does.
  [[nodiscard]] bool StartByWineLoader(const std::wstring& exePath, const std::wstring& params);

  TInstance& Instance(size_t i = 0) { return *FInstances.at(i); }
  HWND Window(size_t i = 0) { return Instance(i).Window; }
  HWND Control(int id, size_t i = 0) { return ::GetDlgItem(Window(i), id); }

  // Keyboard input goes to the foreground window, so bring this one forward,
  // and under Wine wait until its thread has taken the X focus. Keeps asking
  // within kPatience; when the system still refuses, records a failure that
  // names the window in front instead and returns false.
  bool BringToFront(size_t i = 0);
  // Key presses as the hardware would deliver them (SendInput). Nothing is
  // sent unless the window is in front, keys must never land elsewhere, and
  // under Wine only once the window's focus-in has been seen, so that no
  // rewrite of the key state can fall among them.
  void PressKey(WORD vk, size_t i = 0);
  void PressChord(WORD modifier, WORD vk, size_t i = 0);
  void TypeText(const std::wstring& text, size_t i = 0);
  // A key held down: `downs` key-downs with no key-up between them, as the
  // keyboard's auto-repeat delivers them, then the key-up if `release`. Sent
  // only while the window is in front, like the presses above. Before each
  // repeat and the key-up it checks that the system still has the key down,
  // and fails with its own message when the system let it go by itself:
  // what Varnel did then says nothing about a held key.
  void HoldKey(WORD vk, int downs, bool release, size_t i = 0);
  // Keys held over one another: the strokes one at a time, sent and checked
  // like HoldKey's. A virtual key's state is that of its last stroke, so the
  // key-up of the main Enter leaves it up while the keypad's is still held.
  void HoldStrokes(const std::vector<TKeyStroke>& strokes, size_t i = 0);
  // One key-down or key-up to whatever window is in front: for a key that is
  // already down before Varnel is started, and for letting it go whatever
  // happened in a test. A key left down is pressed again after a focus
  // change lets it go under Wine, as a real one would still be down.
  static void SendKeyEvent(WORD vk, bool up, bool extended = false);
  // A left click at a point in the control's client area, as the mouse gives
  // it: the window is not brought forward first. Nothing is clicked when
  // another window covers that point. Under Wine the pointer goes back to its
  // resting place afterwards.
  void ClickAt(HWND control, POINT client);
  HWND FocusedControl(size_t i = 0);
  bool WaitForFocus(HWND control, size_t i = 0);

  // The usual end of a case: the window still answers, Exit is clicked (by
  // the message a click sends), and the process ends with code 0. Records a
  // failure and returns false where one of these does not hold.
  [[nodiscard]] bool ExitsByItsButton(size_t i = 0);
  // Waits until the process has ended; false when it is still running.
  bool WaitForExit(size_t i = 0, std::chrono::milliseconds patience = kPatience);
  DWORD ExitCode(size_t i = 0);
  // Whether the window's thread still answers messages within `patience`.
  bool Answers(size_t i = 0, std::chrono::milliseconds patience = std::chrono::milliseconds(5000));
  // A visible window of the instance's process other than its main window,
  // such as a message box the shell shows; null when there is none.
  HWND OtherWindow(size_t i = 0);
  // The shell may report a failed launch in a message box owned by the
  // window. Waits up to `patience` for one, checks its owner and closes it;
  // returns whether there was one.
  bool DismissShellMessage(std::chrono::milliseconds patience, size_t i = 0);

  // Records of the stand-in's launches so far, oldest first.
  std::vector<TRecord> Records() const;
  // Waits until at least `count` records are there.
  std::vector<TRecord> WaitForRecords(size_t count, std::chrono::milliseconds patience = kPatience) const;

  std::vector<TFolderEntry> ListFolder() const;

private:
  // Sends only while `w` is the foreground window, else records a failure.
  static void SendToFront(HWND w, std::vector<INPUT> inputs);
  bool Launch(const std::wstring& rawCommandLine, const STARTUPINFOW& startup, bool activates);
  void MakeFolders();
  void PlaceFiles(const std::wstring& exeName, bool withTarget, const char* hostProgram);
  void CloseAll();

  std::wstring FRoot;       // holds the three folders below
  std::wstring FFolder;     // Varnel's own folder
  std::wstring FWorkDir;    // a different current directory
  std::wstring FRecordDir;  // where the stand-in writes, outside FFolder
  std::wstring FExePath;
  std::wstring FTargetPath;
  std::vector<std::unique_ptr<TInstance>> FInstances;
};

// Helpers over another process's windows.
std::wstring ClassOf(HWND w);
// Class, caption and process of a window, for failure messages.
std::string DescribeWindow(HWND w);
// The DPI the window is laid out for: GetDpiForWindow where the system has
// it, else the system DPI. The rig makes this process DPI aware, so what it
// reads of the window is in the same physical pixels.
int DpiOf(HWND w);
// A 96-DPI design value at that DPI, rounded as MulDiv rounds.
int Scaled(int design, int dpi);
std::wstring TextOf(HWND w);
TRect ClientRectOf(HWND control);  // in the parent's client coordinates
SIZE ClientSizeOf(HWND w);
bool IsDefaultButton(HWND button);
DWORD SelectionOf(HWND edit);  // MAKELONG(start, end)

// Polls `done` until it holds or `patience` has passed.
template <typename F>
bool WaitUntil(F done, std::chrono::milliseconds patience = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::Sleep(20);
  }
}

// The command-line parameters of a record: what follows the program token.
// The token is the program path, in quotation marks or bare; exactly one
// blank separates it from the parameters when there are any.
struct TSplitCommandLine {
  std::wstring Program;
  std::wstring Rest;  // everything after the token, separator included
};
TSplitCommandLine SplitProgramToken(const std::wstring& commandLine);

bool SamePath(const std::wstring& a, const std::wstring& b);

// A file the build made, by the path the build gives for it, from the folder
// of this test program (see built_file.h).
std::wstring PathOfBuiltFile(const char* builtPath);

}  // namespace e2e
