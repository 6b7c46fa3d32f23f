#pragma once
// The controls a layout can hold. Each wraps one child window of its form;
// the form destroys the child windows, so the wrappers never do.
#include <windows.h>

#include <functional>
#include <string>

#include "anchors.h"
#include "component.h"
#include "layout.h"

class TForm;

using TNotifyEvent = std::function<void(TObject* Sender)>;

// The whole text of a window, however long; empty for a null window.
std::wstring WindowTextOf(HWND window);

class TControl : public TComponent {
public:
  TControl(TForm* owner, const TControlLayout& layout);

  // Null until the form has built its children.
  HWND Handle() const { return FHandle; }

  bool Enabled() const;
  void SetEnabled(bool enabled);

  // The window's text: Caption for labels and buttons, Text for edits.
  std::wstring ControlText() const;
  void SetControlText(const std::wstring& text);

  TBounds DesignBounds() const { return FDesignBounds; }
  TAnchors Anchors() const { return FAnchors; }
  int TabOrder() const { return FTabOrder; }  // -1: not a tab stop

  // Creates the window at its place, bounds as the form's anchor layout
  // computes them, so that it need not be moved once it exists.
  void CreateHandle(HWND parent, int id, HFONT font, const TBounds& bounds);
  // Bounds computed by the form's anchor layout, in pixels.
  virtual void PlaceAt(const TBounds& bounds);
  virtual void FontChanged(HFONT font);

protected:
  virtual const wchar_t* WindowClass() const = 0;
  virtual DWORD Style() const = 0;
  virtual DWORD ExStyle() const { return 0; }
  virtual void HandleCreated() {}
  // Where the window is created when the layout places it at bounds, its text
  // and font not yet set on any window.
  virtual TBounds CreationBounds(HWND /*parent*/, HFONT /*font*/, const TBounds& bounds) { return bounds; }
  const std::wstring& InitialText() const { return FInitialText; }

  TForm& Form() const { return *FForm; }

private:
  TForm* FForm;
  HWND FHandle = nullptr;  // owned by the form's window
  TBounds FDesignBounds;
  TAnchors FAnchors;
  int FTabOrder;
  std::wstring FInitialText;
};

// Static text that sizes itself to its caption, on one line: a fixed width
// would cut the caption wherever the font is wider than the design's.
class TLabel final : public TControl {
public:
  using TControl::TControl;
  std::wstring Caption() const { return ControlText(); }
  void SetCaption(const std::wstring& caption);
  void PlaceAt(const TBounds& bounds) override;

protected:
  const wchar_t* WindowClass() const override { return L"STATIC"; }
  DWORD Style() const override { return SS_LEFTNOWORDWRAP; }
  TBounds CreationBounds(HWND parent, HFONT font, const TBounds& bounds) override;
  void FontChanged(HFONT font) override;

private:
  // Bounds with the caption's extent in font, measured on window's device
  // context, where the label paints; measured again only for another caption
  // or font, since the form places its label anew whenever it is resized.
  TBounds Fitted(HWND window, HFONT font, const std::wstring& caption, const TBounds& bounds);

  TBounds FPlacedAt;
  bool FMeasured = false;
  HFONT FMeasuredFont = nullptr;
  std::wstring FMeasuredCaption;
  SIZE FExtent{};
};

class TEdit final : public TControl {
public:
  using TControl::TControl;
  std::wstring Text() const { return ControlText(); }
  void SetText(const std::wstring& text) { SetControlText(text); }

protected:
  const wchar_t* WindowClass() const override { return L"EDIT"; }
  DWORD Style() const override { return WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT; }
  DWORD ExStyle() const override { return WS_EX_CLIENTEDGE; }
  void HandleCreated() override;
};

class TButton final : public TControl {
public:
  TButton(TForm* owner, const TControlLayout& layout);
  std::wstring Caption() const { return ControlText(); }
  void SetCaption(const std::wstring& caption) { SetControlText(caption); }

  // Default: Enter clicks it while focus is on no other button. Cancel: Esc clicks it.
  bool Default() const { return FDefault; }
  void SetDefault(bool value);
  // Fixed once the window exists: the cancel button's ID is IDCANCEL.
  bool Cancel() const { return FCancel; }

  TNotifyEvent OnClick;
  void Click();

  // Shows or hides the default frame.
  void ShowAsDefault(bool value);

protected:
  const wchar_t* WindowClass() const override { return L"BUTTON"; }
  DWORD Style() const override { return WS_TABSTOP | BS_PUSHBUTTON; }

private:
  bool FDefault;
  bool FCancel;
};
