#pragma once
// The text format in which a form's layout is stored as a resource.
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
// TLayoutError naming the line.
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

enum class TValueKind { Integer, Boolean, String, Identifier, Set, Pair };

struct TLayoutValue {
  TValueKind Kind = TValueKind::Integer;
  int Integer = 0;
  bool Boolean = false;
  std::wstring Text;                // String and Identifier
  std::vector<std::wstring> Items;  // Set
  int First = 0, Second = 0;        // Pair
  int Line = 0;
};

struct TLayoutObject {
  std::wstring Kind;  // "form", "label", "edit", "button"
  std::wstring Name;
  std::wstring ClassName;  // form only
  int Line = 0;
  std::map<std::wstring, TLayoutValue> Properties;

  bool Has(const std::wstring& property) const { return Properties.count(property) != 0; }
  int Integer(const std::wstring& property, int fallback) const;
  bool Boolean(const std::wstring& property, bool fallback) const;
  std::wstring Text(const std::wstring& property, const std::wstring& fallback = std::wstring()) const;
  std::vector<std::wstring> Items(const std::wstring& property, const std::vector<std::wstring>& fallback) const;
};

struct TLayout {
  TLayoutObject Form;
  std::vector<TLayoutObject> Controls;  // in the order they are written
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
