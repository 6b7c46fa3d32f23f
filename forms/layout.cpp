#include "layout.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <iterator>
#include <set>

namespace {

enum class TValueKind { Integer, Boolean, String, Name, Set, Pair };
// "Left takes an integer": by TValueKind.
const wchar_t* const kValueKindNames[] = {L"an integer", L"true or false",     L"a quoted string",
                                          L"a name",     L"a set in brackets", L"two integers separated by a comma"};
static_assert(std::size(kValueKindNames) == static_cast<std::size_t>(TValueKind::Pair) + 1);

// An integer, a boolean (0 or 1), a name's or a set's value from its list, a
// pair's first: Number. A pair's second: Second. A string and a name without
// a list: Text.
struct TValue {
  int Number = 0, Second = 0;
  std::wstring Text;
  int Line = 0;
};

// One bit per kind of object: the form, then the controls in TControlKind's order.
const wchar_t* const kKindNames[] = {L"form", L"label", L"edit", L"button"};
enum TObjectKinds : unsigned {
  okForm = 1,
  okLabel = 2,
  okEdit = 4,
  okButton = 8,
  okControl = okLabel | okEdit | okButton
};

// One name that a property's list allows, and what it stands for.
struct TNamedValue {
  const wchar_t* Name;
  int Value;
};

[[noreturn]] void Fail(int line, const std::string& message) {
  throw TLayoutError("layout line " + DecimalText(line) + ": " + message);
}
[[noreturn]] void Fail(int line, const std::wstring& message) { Fail(line, Utf8(message)); }

using TNamedValues = std::initializer_list<TNamedValue>;
// The one value of each that the form has: its face, its text colour, the
// font's charset. The font has no style: Font.Style takes only [].
const TNamedValues kFormColours = {{L"clBtnFace", COLOR_BTNFACE}};
const TNamedValues kTextColours = {{L"clWindowText", COLOR_WINDOWTEXT}};
const TNamedValues kCharsets = {{L"DEFAULT_CHARSET", DEFAULT_CHARSET}};
const TNamedValues kNoMembers = {};
// No bottom: no control follows the bottom edge.
const TNamedValues kAnchors = {{L"left", akLeft}, {L"top", akTop}, {L"right", akRight}};

// The latest control: properties belong to the latest header.
TControlLayout& Control(TLayout& layout) { return layout.Controls.back(); }

void SetFontName(TLayout& layout, const TValue& v) {
  LOGFONTW& font = layout.Form.Font;
  if (v.Text.size() >= LF_FACESIZE) Fail(v.Line, "Font.Name is longer than a font's name can be");
  std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), L'\0');
  v.Text.copy(font.lfFaceName, v.Text.size());
}

void SetDesignSize(TLayout& layout, const TValue& v) { layout.Form.DesignSize = {v.Number, v.Second}; }

void SetAnchors(TLayout& layout, const TValue& v) {
  const auto anchors = static_cast<TAnchors>(v.Number);
  if ((anchors & akTop) == 0 || (anchors & (akLeft | akRight)) == 0)
    Fail(v.Line, "Anchors takes top, and left or right or both");
  Control(layout).Anchors = anchors;
}

// The tab stops are written in tab order, so that the z-order in which the
// form creates its children, and in which the dialog manager tabs, is that
// order. A TabOrder says so or is refused; the control has its number already.
void CheckTabOrder(TLayout& layout, const TValue& v) {
  const int number = Control(layout).TabOrder;
  if (v.Number != number)
    Fail(v.Line, "TabOrder " + DecimalText(v.Number) + " is out of order: this is tab stop " + DecimalText(number));
}

struct TPropertyRule {
  const wchar_t* Name;
  TValueKind Kind;
  unsigned Objects;
  // A name's or a set's members; a name without a list (a handler) may be any.
  TNamedValues Allowed;
  void (*Apply)(TLayout& layout, const TValue& v);  // null: read and dropped
};

using enum TValueKind;

// Apply null: read and dropped (see layout.h); a property whose list holds
// only what the form has anyway is checked by the reading.
const TPropertyRule kProperties[] = {
    {L"Left", Integer, okForm, {}, nullptr},
    {L"Top", Integer, okForm, {}, nullptr},
    {L"TextHeight", Integer, okForm, {}, nullptr},
    {L"ClientWidth", Integer, okForm, {}, [](TLayout& l, const TValue& v) { l.Form.ClientWidth = v.Number; }},
    {L"ClientHeight", Integer, okForm, {}, [](TLayout& l, const TValue& v) { l.Form.ClientHeight = v.Number; }},
    {L"DesignSize", Pair, okForm, {}, SetDesignSize},
    {L"Caption", String, okForm, {}, [](TLayout& l, const TValue& v) { l.Form.Caption = v.Text; }},
    {L"Color", Name, okForm, kFormColours, nullptr},
    {L"Font.Name", String, okForm, {}, SetFontName},
    {L"Font.Height", Integer, okForm, {}, [](TLayout& l, const TValue& v) { l.Form.Font.lfHeight = v.Number; }},
    {L"Font.Color", Name, okForm, kTextColours, nullptr},
    {L"Font.Charset", Name, okForm, kCharsets, nullptr},
    {L"Font.Style", Set, okForm, kNoMembers, nullptr},
    {L"Left", Integer, okControl, {}, [](TLayout& l, const TValue& v) { Control(l).Bounds.Left = v.Number; }},
    {L"Top", Integer, okControl, {}, [](TLayout& l, const TValue& v) { Control(l).Bounds.Top = v.Number; }},
    {L"Width", Integer, okControl, {}, [](TLayout& l, const TValue& v) { Control(l).Bounds.Width = v.Number; }},
    {L"Height", Integer, okControl, {}, [](TLayout& l, const TValue& v) { Control(l).Bounds.Height = v.Number; }},
    {L"Anchors", Set, okControl, kAnchors, SetAnchors},
    {L"Caption", String, okLabel | okButton, {}, [](TLayout& l, const TValue& v) { Control(l).Text = v.Text; }},
    {L"Text", String, okEdit, {}, [](TLayout& l, const TValue& v) { Control(l).Text = v.Text; }},
    {L"TabOrder", Integer, okEdit | okButton, {}, CheckTabOrder},
    {L"Default", Boolean, okButton, {}, [](TLayout& l, const TValue& v) { Control(l).Default = v.Number != 0; }},
    {L"Cancel", Boolean, okButton, {}, [](TLayout& l, const TValue& v) { Control(l).Cancel = v.Number != 0; }},
    {L"OnClick", Name, okButton, {}, [](TLayout& l, const TValue& v) { Control(l).OnClick = v.Text; }},
};
// A property's bit in the set of those an object has set.
static_assert(std::size(kProperties) <= 32);

}  // namespace

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                           nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
  return out;
}

namespace {

bool IsIdentStart(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; }
bool IsIdentPart(wchar_t c) { return IsIdentStart(c) || (c >= L'0' && c <= L'9') || c == L'.'; }
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r'; }

// A cursor over one line.
class TLineReader {
public:
  TLineReader(std::wstring_view line, int number) : FLine(line), FNumber(number) {}

  void SkipBlanks() {
    while (FAt < FLine.size() && IsBlank(FLine[FAt])) ++FAt;
  }
  bool AtEnd() {
    SkipBlanks();
    return FAt >= FLine.size();
  }
  bool Accept(wchar_t c) {
    SkipBlanks();
    if (FAt < FLine.size() && FLine[FAt] == c) {
      ++FAt;
      return true;
    }
    return false;
  }
  void Expect(wchar_t c) {
    if (!Accept(c)) Fail(FNumber, std::wstring(L"expected '") + c + L"'");
  }
  bool PeekIdentifier() {
    SkipBlanks();
    return FAt < FLine.size() && IsIdentStart(FLine[FAt]);
  }
  std::wstring Identifier() {
    SkipBlanks();
    if (FAt >= FLine.size() || !IsIdentStart(FLine[FAt])) Fail(FNumber, L"expected a name");
    const std::size_t start = FAt;
    while (FAt < FLine.size() && IsIdentPart(FLine[FAt])) ++FAt;
    return std::wstring(FLine.substr(start, FAt - start));
  }
  bool PeekInteger() {
    SkipBlanks();
    return FAt < FLine.size() && (FLine[FAt] == L'-' || (FLine[FAt] >= L'0' && FLine[FAt] <= L'9'));
  }
  int Integer() {
    SkipBlanks();
    const bool negative = FAt < FLine.size() && FLine[FAt] == L'-';
    if (negative) ++FAt;
    if (FAt >= FLine.size() || FLine[FAt] < L'0' || FLine[FAt] > L'9') Fail(FNumber, L"expected an integer");
    long long value = 0;
    while (FAt < FLine.size() && FLine[FAt] >= L'0' && FLine[FAt] <= L'9') {
      value = value * 10 + (FLine[FAt] - L'0');
      if (value > INT_MAX) Fail(FNumber, L"integer out of range");
      ++FAt;
    }
    return static_cast<int>(negative ? -value : value);
  }
  bool PeekString() {
    SkipBlanks();
    return FAt < FLine.size() && FLine[FAt] == L'"';
  }
  std::wstring String() {
    Expect(L'"');
    std::wstring out;
    for (;;) {
      if (FAt >= FLine.size()) Fail(FNumber, L"unterminated string");
      const wchar_t c = FLine[FAt++];
      if (c == L'"') return out;
      if (c == L'\\') {
        if (FAt >= FLine.size() || (FLine[FAt] != L'"' && FLine[FAt] != L'\\'))
          Fail(FNumber, L"only \\\" and \\\\ may follow a backslash");
        out += FLine[FAt++];
      } else {
        out += c;
      }
    }
  }

private:
  std::wstring_view FLine;
  int FNumber;
  std::size_t FAt = 0;
};

// The rule for the property of that name on an object of that kind.
const TPropertyRule* FindProperty(const std::wstring& name, unsigned kindBit) {
  for (const TPropertyRule& rule : kProperties)
    if (name == rule.Name && (rule.Objects & kindBit) != 0) return &rule;
  return nullptr;
}

unsigned PropertyBit(const TPropertyRule& rule) { return 1u << (&rule - kProperties); }

// The value of word in the rule's list; for a name without a list, any name.
bool Lookup(const TPropertyRule& rule, const std::wstring& word, int& value) {
  for (const TNamedValue& allowed : rule.Allowed)
    if (word == allowed.Name) {
      value = allowed.Value;
      return true;
    }
  return rule.Kind == TValueKind::Name && rule.Allowed.size() == 0;
}

TValue ReadValue(TLineReader& in, const TPropertyRule& rule, int line) {
  TValue value;
  value.Line = line;
  const std::wstring where = std::wstring(rule.Name) + L" takes " + kValueKindNames[static_cast<int>(rule.Kind)];
  switch (rule.Kind) {
    case TValueKind::Integer:
      if (!in.PeekInteger()) Fail(line, where);
      value.Number = in.Integer();
      break;
    case TValueKind::Boolean: {
      if (!in.PeekIdentifier()) Fail(line, where);
      const std::wstring word = in.Identifier();
      if (word != L"true" && word != L"false") Fail(line, where);
      value.Number = word == L"true";
      break;
    }
    case TValueKind::String:
      if (!in.PeekString()) Fail(line, where);
      value.Text = in.String();
      break;
    case TValueKind::Name:
      if (!in.PeekIdentifier()) Fail(line, where);
      value.Text = in.Identifier();
      if (!Lookup(rule, value.Text, value.Number)) Fail(line, L"unknown value '" + value.Text + L"' for " + rule.Name);
      break;
    case TValueKind::Set:
      if (!in.Accept(L'[')) Fail(line, where);
      if (!in.Accept(L']')) {
        do {
          const std::wstring word = in.Identifier();
          int member = 0;
          if (!Lookup(rule, word, member)) Fail(line, L"unknown member '" + word + L"' for " + rule.Name);
          if (value.Number & member) Fail(line, L"'" + word + L"' is named twice");
          value.Number |= member;
        } while (in.Accept(L','));
        in.Expect(L']');
      }
      break;
    case TValueKind::Pair:
      if (!in.PeekInteger()) Fail(line, where);
      value.Number = in.Integer();
      in.Expect(L',');
      value.Second = in.Integer();
      break;
  }
  if (!in.AtEnd()) Fail(line, L"unexpected text after the value of " + std::wstring(rule.Name));
  return value;
}

}  // namespace

std::string DecimalText(int n) {
  long long value = n;
  const bool negative = value < 0;
  if (negative) value = -value;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  return negative ? "-" + digits : digits;
}

TLayout ParseLayout(std::wstring_view text) {
  TLayout layout;
  int kind = -1;         // of the object the properties belong to, in kKindNames; -1 before the first
  unsigned setHere = 0;  // the properties that object has set, by PropertyBit
  unsigned setOnForm = 0;
  int formLine = 0;
  int tabStops = 0;
  std::set<std::wstring> names;

  int number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(L'\n', start), text.size());
    const std::wstring_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;

    TLineReader in(line, number);
    if (in.AtEnd() || in.Accept(L'#')) continue;

    const bool indented = !line.empty() && IsBlank(line[0]);
    if (!indented) {
      if (kind == 0) setOnForm = setHere;
      setHere = 0;
      const std::wstring word = in.Identifier();
      const auto known = std::find_if(std::begin(kKindNames), std::end(kKindNames),
                                      [&](const wchar_t* name) { return word == name; });
      if (known == std::end(kKindNames)) Fail(number, L"unknown kind '" + word + L"'");
      const bool isForm = known == std::begin(kKindNames);
      // The form comes first, so any object before this one is the form.
      if (isForm && kind >= 0) Fail(number, L"a layout describes one form");
      if (!isForm && kind < 0) Fail(number, L"the form must come before its controls");
      kind = static_cast<int>(known - std::begin(kKindNames));
      const std::wstring name = in.Identifier();
      if (!names.insert(name).second) Fail(number, L"the name '" + name + L"' is used twice");
      if (isForm) {
        in.Expect(L':');
        layout.Form.ClassName = in.Identifier();
        if (!in.AtEnd()) Fail(number, L"unexpected text after the class name");
        layout.Form.Name = name;
        formLine = number;
      } else {
        if (!in.AtEnd()) Fail(number, L"unexpected text after the control's name");
        TControlLayout& control = layout.Controls.emplace_back();
        control.Kind = static_cast<TControlKind>(kind - 1);
        control.Name = name;
        control.Line = number;
        if (control.Kind != TControlKind::Label) control.TabOrder = tabStops++;
      }
      continue;
    }

    if (kind < 0) Fail(number, L"a property before any form");
    const std::wstring property = in.Identifier();
    const TPropertyRule* rule = FindProperty(property, 1u << kind);
    if (!rule) Fail(number, L"unknown property '" + property + L"' for a " + kKindNames[kind]);
    in.Expect(L'=');
    const TValue value = ReadValue(in, *rule, number);
    if (setHere & PropertyBit(*rule)) Fail(number, L"'" + property + L"' is set twice");
    setHere |= PropertyBit(*rule);
    if (rule->Apply) rule->Apply(layout, value);
  }
  if (kind == 0) setOnForm = setHere;

  if (kind < 0) Fail(number, L"no form described");
  for (const wchar_t* required : {L"ClientWidth", L"ClientHeight"})
    if (!(setOnForm & PropertyBit(*FindProperty(required, okForm))))
      Fail(formLine, std::wstring(L"the form needs ") + required);
  if (!(setOnForm & PropertyBit(*FindProperty(L"DesignSize", okForm))))
    layout.Form.DesignSize = {layout.Form.ClientWidth, layout.Form.ClientHeight};
  return layout;
}

std::wstring LayoutTextFromUtf8(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (bytes.empty()) return std::wstring();
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw TLayoutError("layout resource too large");
  const int size = static_cast<int>(bytes.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (length <= 0) throw TLayoutError("layout resource is not valid UTF-8");
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, text.data(), length);
  return text;
}
