#pragma once
// The application object: the process's single owner of its forms, its icon
// and its message loop.
#include <windows.h>

#include <string>

#include "component.h"
#include "form.h"
#include "layout.h"

class TApplication final : public TComponent, public IFormOwner {
public:
  TApplication();
  // The forms go while this object is whole: their windows' end still calls
  // FormWindowDestroyed, which the base's destructor would reach too late.
  ~TApplication() override { DestroyComponents(); }

  // Process-wide set-up; call first.
  void Initialize();

  // Whether the main form, not a hidden window of the application's, has the
  // taskbar button. This layer makes no such hidden window, so the main
  // form, an unowned top-level window, has its button either way.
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

  // The icons of every form's window class, loaded by Initialize.
  HICON Icon() const override { return FIcon; }
  HICON SmallIcon() const override { return FSmallIcon; }
  // Closing the main form ends the program.
  void FormWindowDestroyed(const TForm& form) override;

private:
  [[noreturn]] static void Fail(const char* message);

  bool FMainFormOnTaskBar = false;
  TForm* FMainForm = nullptr;
  HICON FIcon = nullptr;  // shared resource icons: never destroyed
  HICON FSmallIcon = nullptr;
};

extern TApplication* const Application;
