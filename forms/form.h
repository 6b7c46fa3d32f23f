#pragma once
// A top-level window built from a layout resource named after its class in
// capital letters. The derived class binds its fields to the controls by name
// (Field<T>), and the layout binds the buttons' OnClick to the class's
// handlers by name, through the table the class hands to this constructor.
#include <windows.h>

#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "component.h"
#include "controls.h"
#include "enter_gate.h"
#include "gdi_handles.h"
#include "layout.h"

class TForm;

struct THandlerBinding {
  const wchar_t* Name;
  void (*Invoke)(TForm& form, TObject* Sender);
};

// The thunk that lets a table of plain data call a derived class's method.
template <typename T, void (T::*Method)(TObject*)>
void InvokeHandler(TForm& form, TObject* Sender) {
  (static_cast<T&>(form).*Method)(Sender);
}

// What a form asks of the component that owns it, when that is the
// application: the icons of its window class, and what the end of its
// window means. A form owned by anything else (the tests' forms: nothing)
// shows the system's icon and ends nothing.
class IFormOwner {
public:
  virtual HICON Icon() const = 0;
  virtual HICON SmallIcon() const = 0;
  // The form's window is being destroyed (WM_DESTROY).
  virtual void FormWindowDestroyed(const TForm& form) = 0;

protected:
  ~IFormOwner() = default;
};

class TForm : public TComponent {
public:
  // className: the form's class as the layout names it (say "Tf_Main"); the
  // layout is the RCDATA resource of that name in capital letters.
  TForm(TComponent* _Owner, const std::wstring& className, std::initializer_list<THandlerBinding> handlers);
  // The same with the layout given as text, for tests.
  TForm(TComponent* _Owner, const std::wstring& className, const std::wstring& layoutText,
        std::initializer_list<THandlerBinding> handlers);
  ~TForm() override;

  // Null once the window has been destroyed.
  HWND Handle() const { return FHandle; }
  std::wstring Caption() const;
  int Dpi() const { return FDpi; }

  // Shows the window in the state its caller asked for (see show_state.h),
  // or as SW_SHOWDEFAULT does when it asked for none.
  void Show(std::optional<int> callerShowState = std::nullopt);
  // Closes the window; closing the application's main form ends the program.
  void Close();

  // Throws TLayoutError if the class left a control of the layout without a field.
  void CheckFieldsBound() const;

  // Message-loop hooks. Dialog keys: true when the message was consumed.
  bool PreTranslateMessage(MSG& msg);
  // Keeps the default frame on the button that Enter would click; called
  // after every message and whenever a button's state changes.
  void SyncDefaultFrame();

  // Whether window is the form's own window or one of its descendants; never
  // once the form's window has gone. Asked of the process's own windows,
  // GetAncestor needs no request to the window system.
  bool Owns(HWND window) const;

protected:
  // Whether Enter is down at this moment, for show time and activation. The
  // form-layer tests answer here for a keyboard they never press: keys sent
  // to the system go to whatever window is in front.
  virtual bool EnterDownNow() const;
  // Gives a control the keyboard focus (SetFocus). The form-layer tests
  // watch here for a focus asked for while the window is minimised: Wine
  // refuses that of itself, which Windows does not promise.
  virtual void TakeFocus(HWND control);

  template <typename T>
  T* Field(const wchar_t* name) {
    T* control = dynamic_cast<T*>(FindBindable(name));
    if (!control) FailField(name);
    return control;
  }

private:
  void Build(const std::wstring& className, const std::wstring& layoutText,
             std::initializer_list<THandlerBinding> handlers);
  void CreateControls(const std::vector<TControlLayout>& controls, std::initializer_list<THandlerBinding> handlers);
  void CreateWindowAndChildren(const std::wstring& className);
  TControl* FindBindable(const wchar_t* name);
  [[noreturn]] void FailField(const wchar_t* name) const;

  void ApplyDpi(int dpi);
  void LayoutControls();
  // The anchor layout's bounds for control in the client area as it is now.
  TBounds PlacedBounds(const TControl& control) const;
  void FocusFirstControl();
  // Back to the control that had the focus when the window was last active.
  void RestoreFocus();
  void FocusControl(HWND control);
  TButton* EnterButton() const;
  TButton* DefaultButton() const;
  TButton* CancelButton() const;
  TButton* ButtonOf(HWND window) const;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  IFormOwner* FFormOwner;  // null: owned by no application
  TFormLayout FLayout;
  HWND FHandle = nullptr;
  int FDpi = kDesignDpi;
  TFontHandle FFont;
  std::vector<TControl*> FControls;  // layout order; owned as components
  std::vector<TControl*> FTabOrder;  // tab stops, in tab order as the layout writes them
  std::set<std::wstring> FBoundFields;
  HWND FLastFocus = nullptr;
  bool FMinimised = false;  // as the last WM_SIZE left it
  TEnterGate FEnterGate;
};
