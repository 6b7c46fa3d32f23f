#pragma once
// The application object: the process's single owner of its forms, its icon
// and its message loop.
#include <windows.h>

#include <string>

#include "component.h"
#include "layout.h"

class TForm;

class TApplication final : public TComponent {
public:
  TApplication();

  // Process-wide set-up; call first.
  void Initialize();

  bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
  void SetMainFormOnTaskBar(bool value) { FMainFormOnTaskBar = value; }

  // Constructs a form of class T owned by the application; the first becomes
  // the main form. A layout that does not fit the class ends the program with
  // a message: it is a programming error, never a user's. Other exceptions are
  // not caught here either: they end the process.
  template <typename T>
  void CreateForm(T*& reference) {
    try {
      T* form = new T(this);
      form->CheckFieldsBound();
      if (!FMainForm) FMainForm = form;
      reference = form;
    } catch (const TLayoutError& error) {
      Fail(error.what());
    }
  }

  // Shows the main form in the state the program that started this process
  // asked for, and dispatches messages until it is closed.
  void Run();

  TForm* MainForm() const { return FMainForm; }
  // The full path of the running exe, however long.
  std::wstring ExeName() const;

  HICON Icon() const { return FIcon; }
  HICON SmallIcon() const { return FSmallIcon; }

private:
  [[noreturn]] static void Fail(const char* message);

  bool FMainFormOnTaskBar = false;
  TForm* FMainForm = nullptr;
  HICON FIcon = nullptr;  // shared resource icons: never destroyed
  HICON FSmallIcon = nullptr;
};

extern TApplication* const Application;

// The full path of a module, growing the buffer until the path fits.
std::wstring ModuleFileName(HMODULE module);

// ModuleFileName's loop over any getter with GetModuleFileNameW's contract,
// get(buffer, size) -> length: a path that does not fit comes back cut to
// the buffer with the buffer's size as its length. Tests feed it paths longer
// than Wine can start an exe from.
template <typename TGetter>
std::wstring ModuleFileNameFrom(TGetter get) {
  // GetModuleFileNameW cuts a long path to the buffer and says so only
  // through the returned length; a cut path would name the wrong target.
  std::wstring path(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(path.size());
    const DWORD length = get(path.data(), size);
    if (length == 0) return std::wstring();
    if (length < size) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}
