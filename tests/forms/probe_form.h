#pragma once
// A small form built from a layout given as text, for the form-layer tests.
#include <windows.h>

#include <string>
#include <vector>

#include "form.h"

namespace probe {

inline const wchar_t kTestLayout[] =
    L"form f_Test : Tf_Test\n"
    L"  ClientWidth = 300\n  ClientHeight = 80\n  Caption = \"Test\"\n  Font.Name = \"Tahoma\"\n"
    L"  Font.Height = -12\n  DesignSize = 300, 80\n"
    L"label l_X\n  Left = 8\n  Top = 8\n  Width = 10\n  Height = 15\n  Caption = \"A rather long caption here\"\n"
    L"edit ed_X\n  Left = 8\n  Top = 24\n  Width = 284\n  Height = 23\n  Anchors = [left, top, right]\n  TabOrder = 0\n"
    L"button b_Ok\n  Left = 8\n  Top = 50\n  Width = 200\n  Height = 25\n  Anchors = [left, top, right]\n"
    L"  TabOrder = 1\n  Caption = \"&Ok\"\n  Default = true\n  OnClick = b_OkClick\n"
    L"button b_Cancel\n  Left = 216\n  Top = 50\n  Width = 76\n  Height = 25\n  Anchors = [top, right]\n"
    L"  TabOrder = 2\n  Caption = \"Cancel\"\n  Cancel = true\n  OnClick = b_CancelClick\n";

// A form whose fields are bound by the test, so that binding errors can be provoked.
class TProbeForm final : public TForm {
public:
  explicit TProbeForm(const std::wstring& layout, const std::wstring& className = L"Tf_Test",
                      TComponent* _Owner = nullptr)
      : TForm(_Owner, className, layout,
              {{L"b_OkClick", &InvokeHandler<TProbeForm, &TProbeForm::b_OkClick>},
               {L"b_CancelClick", &InvokeHandler<TProbeForm, &TProbeForm::b_CancelClick>}}) {}

  template <typename T>
  T* Bind(const wchar_t* name) {
    return Field<T>(name);
  }
  void BindAll() {
    l_X = Bind<TLabel>(L"l_X");
    ed_X = Bind<TEdit>(L"ed_X");
    b_Ok = Bind<TButton>(L"b_Ok");
    b_Cancel = Bind<TButton>(L"b_Cancel");
  }

  void b_OkClick(TObject* Sender) {
    ++OkClicks;
    LastSender = Sender;
  }
  void b_CancelClick(TObject*) { ++CancelClicks; }

  // What the form reads as Enter's state at this moment.
  bool EnterDown = false;
  bool EnterDownNow() const override { return EnterDown; }

  // Every control the form gave the focus to, whether the system took it or not.
  std::vector<HWND> FocusAsked;
  void TakeFocus(HWND control) override {
    FocusAsked.push_back(control);
    TForm::TakeFocus(control);
  }

  TLabel* l_X = nullptr;
  TEdit* ed_X = nullptr;
  TButton* b_Ok = nullptr;
  TButton* b_Cancel = nullptr;
  int OkClicks = 0, CancelClicks = 0;
  TObject* LastSender = nullptr;
};

// A control's rectangle in its parent's client coordinates.
inline RECT ClientRectOf(HWND control) {
  RECT r{};
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace probe
