#pragma once
// The text format in which a form's layout is stored as a resource, and the
// form and controls it describes.
//
//   # comment
//   form f_Main : Tf_Main          the form's instance and class name, first
//     Caption     = "Main"         a string: "..." with \" and \\ escapes
//     ClientWidth = 300            an integer
//     Color       = clBtnFace      an identifier from the property's own list
//     DesignSize  = 300, 80        a pair
//   button b_Ok                    a control: label, edit or button, and its name
//     Anchors     = [left, top]    a set
//     Default     = true           a boolean
//     OnClick     = b_OkClick      a handler, bound by name
//
// Every property belongs to the latest header. Anything the format does not
// know (a kind, a property, a value of the wrong type or outside its list, a
// repeated name or property) is a programming error: ParseLayout throws
// TLayoutError naming the line. The lists hold only what the form does: its
// Color is clBtnFace, its Font.Color clWindowText, its Font.Charset
// DEFAULT_CHARSET and its Font.Style [], each what the form has anyway; an
// anchor set names top, and left or right or both. The tab stops (edits and
// buttons) are written in tab order, and a TabOrder that says otherwise is
// refused. The form's Left, Top and TextHeight, which the designer writes,
// are read and dropped: the window opens where the system places it, and
// the label measures its own text.
#include <windows.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "anchors.h"

// Not a std::runtime_error: libstdc++ builds that one on its own string type,
// whose prebuilt code would be linked into the exe whole, a quarter of it.
// The message is shared, so that copying the exception, as a throw does,
// cannot fail.
class TLayoutError : public std::exception {
public:
  explicit TLayoutError(const std::string& message) : FMessage(std::make_shared<const std::string>(message)) {}
  const char* what() const noexcept override { return FMessage->c_str(); }

private:
  std::shared_ptr<const std::string> FMessage;
};

// Each field holds what a layout that leaves the property out means.
struct TFormLayout {
  std::wstring Name;
  std::wstring ClassName;
  std::wstring Caption;
  int ClientWidth = 0, ClientHeight = 0;  // required
  TExtent DesignSize;                     // the client size unless given
  // At 96 DPI; the form scales lfHeight to its own.
  // clang-format off
  LOGFONTW Font = {-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Segoe UI"};
  // clang-format on
};

enum class TControlKind { Label, Edit, Button };

struct TControlLayout {
  TControlKind Kind = TControlKind::Label;
  std::wstring Name;
  int Line = 0;
  TBounds Bounds;
  TAnchors Anchors = akLeft | akTop;
  std::wstring Text;  // Caption of a label or button, Text of an edit
  // Labels are no tab stops: -1. An edit or button has the number of tab
  // stops written before it.
  int TabOrder = -1;
  bool Default = false, Cancel = false;
  std::wstring OnClick;  // empty: none
};

struct TLayout {
  TFormLayout Form;
  std::vector<TControlLayout> Controls;  // in the order they are written
};

TLayout ParseLayout(std::wstring_view text);

// Decimal text of n for error messages; std::to_string would link a whole
// printf implementation into the exe.
std::string DecimalText(int n);

// Converts the resource's UTF-8 bytes; an invalid sequence is a TLayoutError.
std::wstring LayoutTextFromUtf8(std::string_view bytes);

// UTF-8 for the messages of TLayoutError, which carries bytes like every
// std::exception.
std::string Utf8(const std::wstring& text);
