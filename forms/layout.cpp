#include "layout.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <set>

namespace {

enum TObjectKinds : unsigned {
  okForm = 1,
  okLabel = 2,
  okEdit = 4,
  okButton = 8,
  okControl = okLabel | okEdit | okButton
};

struct TPropertyRule {
  const wchar_t* Name;
  TValueKind Kind;
  unsigned Objects;
  std::initializer_list<const wchar_t*> Allowed;  // identifiers or set members; empty: any
};

const TPropertyRule kProperties[] = {
    {L"Left", TValueKind::Integer, okForm | okControl, {}},
    {L"Top", TValueKind::Integer, okForm | okControl, {}},
    {L"Width", TValueKind::Integer, okControl, {}},
    {L"Height", TValueKind::Integer, okControl, {}},
    {L"ClientWidth", TValueKind::Integer, okForm, {}},
    {L"ClientHeight", TValueKind::Integer, okForm, {}},
    {L"DesignSize", TValueKind::Pair, okForm, {}},
    {L"Caption", TValueKind::String, okForm | okLabel | okButton, {}},
    {L"Text", TValueKind::String, okEdit, {}},
    {L"Color", TValueKind::Identifier, okForm, {L"clBtnFace", L"clWindow"}},
    {L"Font.Name", TValueKind::String, okForm, {}},
    {L"Font.Height", TValueKind::Integer, okForm, {}},
    {L"Font.Color", TValueKind::Identifier, okForm, {L"clWindowText", L"clBtnText"}},
    {L"Font.Charset", TValueKind::Identifier, okForm, {L"DEFAULT_CHARSET", L"ANSI_CHARSET"}},
    {L"Font.Style", TValueKind::Set, okForm, {L"bold", L"italic", L"underline", L"strikeout"}},
    {L"TextHeight", TValueKind::Integer, okForm, {}},
    {L"Anchors", TValueKind::Set, okControl, {L"left", L"top", L"right", L"bottom"}},
    {L"TabOrder", TValueKind::Integer, okEdit | okButton, {}},
    {L"Default", TValueKind::Boolean, okButton, {}},
    {L"Cancel", TValueKind::Boolean, okButton, {}},
    {L"OnClick", TValueKind::Identifier, okButton, {}},
};

unsigned ObjectKindBit(const std::wstring& kind) {
  if (kind == L"form") return okForm;
  if (kind == L"label") return okLabel;
  if (kind == L"edit") return okEdit;
  if (kind == L"button") return okButton;
  return 0;
}

const wchar_t* KindName(TValueKind kind) {
  switch (kind) {
    case TValueKind::Integer: return L"an integer";
    case TValueKind::Boolean: return L"true or false";
    case TValueKind::String: return L"a quoted string";
    case TValueKind::Identifier: return L"a name";
    case TValueKind::Set: return L"a set in brackets";
    case TValueKind::Pair: return L"two integers separated by a comma";
  }
  return L"?";
}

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

[[noreturn]] void Fail(int line, const std::wstring& message) {
  throw TLayoutError("layout line " + DecimalText(line) + ": " + Utf8(message));
}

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

const TPropertyRule* FindProperty(const std::wstring& name) {
  for (const TPropertyRule& rule : kProperties)
    if (name == rule.Name) return &rule;
  return nullptr;
}

bool IsAllowed(const TPropertyRule& rule, const std::wstring& word) {
  if (rule.Allowed.size() == 0) return true;
  return std::any_of(rule.Allowed.begin(), rule.Allowed.end(), [&](const wchar_t* a) { return word == a; });
}

TLayoutValue ReadValue(TLineReader& in, const TPropertyRule& rule, int line) {
  TLayoutValue value;
  value.Kind = rule.Kind;
  value.Line = line;
  const std::wstring where = std::wstring(rule.Name) + L" takes " + KindName(rule.Kind);
  switch (rule.Kind) {
    case TValueKind::Integer:
      if (!in.PeekInteger()) Fail(line, where);
      value.Integer = in.Integer();
      break;
    case TValueKind::Boolean: {
      if (!in.PeekIdentifier()) Fail(line, where);
      const std::wstring word = in.Identifier();
      if (word != L"true" && word != L"false") Fail(line, where);
      value.Boolean = word == L"true";
      break;
    }
    case TValueKind::String:
      if (!in.PeekString()) Fail(line, where);
      value.Text = in.String();
      break;
    case TValueKind::Identifier:
      if (!in.PeekIdentifier()) Fail(line, where);
      value.Text = in.Identifier();
      if (!IsAllowed(rule, value.Text)) Fail(line, L"unknown value '" + value.Text + L"' for " + rule.Name);
      break;
    case TValueKind::Set:
      if (!in.Accept(L'[')) Fail(line, where);
      if (!in.Accept(L']')) {
        do {
          const std::wstring word = in.Identifier();
          if (!IsAllowed(rule, word)) Fail(line, L"unknown member '" + word + L"' for " + rule.Name);
          if (std::find(value.Items.begin(), value.Items.end(), word) != value.Items.end())
            Fail(line, L"'" + word + L"' is named twice");
          value.Items.push_back(word);
        } while (in.Accept(L','));
        in.Expect(L']');
      }
      break;
    case TValueKind::Pair:
      if (!in.PeekInteger()) Fail(line, where);
      value.First = in.Integer();
      in.Expect(L',');
      value.Second = in.Integer();
      break;
  }
  if (!in.AtEnd()) Fail(line, L"unexpected text after the value of " + std::wstring(rule.Name));
  return value;
}

}  // namespace

int TLayoutObject::Integer(const std::wstring& property, int fallback) const {
  const auto it = Properties.find(property);
  return it == Properties.end() ? fallback : it->second.Integer;
}

bool TLayoutObject::Boolean(const std::wstring& property, bool fallback) const {
  const auto it = Properties.find(property);
  return it == Properties.end() ? fallback : it->second.Boolean;
}

std::wstring TLayoutObject::Text(const std::wstring& property, const std::wstring& fallback) const {
  const auto it = Properties.find(property);
  return it == Properties.end() ? fallback : it->second.Text;
}

std::vector<std::wstring> TLayoutObject::Items(const std::wstring& property,
                                               const std::vector<std::wstring>& fallback) const {
  const auto it = Properties.find(property);
  return it == Properties.end() ? fallback : it->second.Items;
}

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
  TLayoutObject* current = nullptr;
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
      TLayoutObject object;
      object.Line = number;
      object.Kind = in.Identifier();
      const unsigned bit = ObjectKindBit(object.Kind);
      if (bit == 0) Fail(number, L"unknown kind '" + object.Kind + L"'");
      object.Name = in.Identifier();
      if (!names.insert(object.Name).second) Fail(number, L"the name '" + object.Name + L"' is used twice");
      if (bit == okForm) {
        if (!layout.Form.Kind.empty()) Fail(number, L"a layout describes one form");
        in.Expect(L':');
        object.ClassName = in.Identifier();
        if (!in.AtEnd()) Fail(number, L"unexpected text after the class name");
        layout.Form = std::move(object);
        current = &layout.Form;
      } else {
        if (layout.Form.Kind.empty()) Fail(number, L"the form must come before its controls");
        if (!in.AtEnd()) Fail(number, L"unexpected text after the control's name");
        layout.Controls.push_back(std::move(object));
        current = &layout.Controls.back();
      }
      continue;
    }

    if (!current) Fail(number, L"a property before any form");
    const std::wstring property = in.Identifier();
    const TPropertyRule* rule = FindProperty(property);
    if (!rule || (rule->Objects & ObjectKindBit(current->Kind)) == 0)
      Fail(number, L"unknown property '" + property + L"' for a " + current->Kind);
    in.Expect(L'=');
    TLayoutValue value = ReadValue(in, *rule, number);
    if (!current->Properties.emplace(property, std::move(value)).second)
      Fail(number, L"'" + property + L"' is set twice");
  }

  if (layout.Form.Kind.empty()) Fail(number, L"no form described");
  for (const wchar_t* required : {L"ClientWidth", L"ClientHeight"})
    if (!layout.Form.Has(required)) Fail(layout.Form.Line, std::wstring(L"the form needs ") + required);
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
