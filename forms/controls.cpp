#include "controls.h"

#include "form.h"
#include "gdi_handles.h"

TControl::TControl(TForm* owner, const TControlLayout& layout)
    : TComponent(owner, layout.Name),
      FForm(owner),
      FDesignBounds(layout.Bounds),
      FAnchors(layout.Anchors),
      FTabOrder(layout.TabOrder),
      FInitialText(layout.Text) {}

bool TControl::Enabled() const { return FHandle && ::IsWindowEnabled(FHandle); }

void TControl::SetEnabled(bool enabled) {
  ::EnableWindow(FHandle, enabled ? TRUE : FALSE);
  Form().SyncDefaultFrame();
}

std::wstring WindowTextOf(HWND window) {
  const int length = window ? ::GetWindowTextLengthW(window) : 0;
  if (length <= 0) return std::wstring();
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return text;
}

std::wstring TControl::ControlText() const { return WindowTextOf(FHandle); }

void TControl::SetControlText(const std::wstring& text) { ::SetWindowTextW(FHandle, text.c_str()); }

void TControl::CreateHandle(HWND parent, int id, HFONT font, const TBounds& bounds) {
  const TBounds at = CreationBounds(parent, font, bounds);
  // The menu argument of a child window carries its control ID.
  FHandle = ::CreateWindowExW(ExStyle(), WindowClass(), FInitialText.c_str(), WS_CHILD | WS_VISIBLE | Style(), at.Left,
                              at.Top, at.Width, at.Height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              ::GetModuleHandleW(nullptr), nullptr);
  if (!FHandle) throw TLayoutError("cannot create the control " + Utf8(Name()));
  // Nothing to redraw yet: the control paints in this font when it is first shown.
  ::SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  HandleCreated();
}

void TControl::PlaceAt(const TBounds& bounds) {
  ::SetWindowPos(FHandle, nullptr, bounds.Left, bounds.Top, bounds.Width, bounds.Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControl::FontChanged(HFONT font) { ::SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }

void TLabel::SetCaption(const std::wstring& caption) {
  SetControlText(caption);
  PlaceAt(FPlacedAt);
}

TBounds TLabel::Fitted(HWND window, HFONT font, const std::wstring& caption, const TBounds& bounds) {
  if (!FMeasured || font != FMeasuredFont || caption != FMeasuredCaption) {
    const TWindowDC dc(window);
    if (!dc.Get()) return bounds;
    const HGDIOBJ old = ::SelectObject(dc.Get(), font);
    RECT extent{0, 0, 0, 0};
    ::DrawTextW(dc.Get(), caption.c_str(), static_cast<int>(caption.size()), &extent, DT_CALCRECT | DT_SINGLELINE);
    ::SelectObject(dc.Get(), old);
    FExtent = {extent.right - extent.left, extent.bottom - extent.top};
    FMeasuredFont = font;
    FMeasuredCaption = caption;
    FMeasured = true;
  }
  TBounds fitted = bounds;
  fitted.Width = FExtent.cx;
  if (FExtent.cy > fitted.Height) fitted.Height = FExtent.cy;
  return fitted;
}

TBounds TLabel::CreationBounds(HWND parent, HFONT font, const TBounds& bounds) {
  FPlacedAt = bounds;
  return Fitted(parent, font, InitialText(), bounds);
}

void TLabel::PlaceAt(const TBounds& bounds) {
  FPlacedAt = bounds;
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(Handle(), WM_GETFONT, 0, 0));
  TControl::PlaceAt(Fitted(Handle(), font, ControlText(), bounds));
}

void TLabel::FontChanged(HFONT font) {
  // A font made after this one was deleted may come with the same handle.
  FMeasured = false;
  TControl::FontChanged(font);
}

void TEdit::HandleCreated() {
  // Zero lifts the typing limit of 32,767 characters to the maximum, so a whole
  // command line can be edited.
  ::SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0);
}

TButton::TButton(TForm* owner, const TControlLayout& layout)
    : TControl(owner, layout), FDefault(layout.Default), FCancel(layout.Cancel) {}

void TButton::SetDefault(bool value) {
  FDefault = value;
  if (Handle()) Form().SyncDefaultFrame();
}

void TButton::Click() {
  if (OnClick) OnClick(this);
}

void TButton::ShowAsDefault(bool value) {
  const LONG_PTR style = ::GetWindowLongPtrW(Handle(), GWL_STYLE);
  const bool shown = (style & 0x0F) == BS_DEFPUSHBUTTON;
  // A button nobody sees yet draws its frame when it is first painted.
  if (shown != value)
    ::SendMessageW(Handle(), BM_SETSTYLE, value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, ::IsWindowVisible(Handle()));
}
