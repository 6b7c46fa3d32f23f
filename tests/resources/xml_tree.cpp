#include "xml_tree.h"

#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "unique_handle.h"

namespace {

// XmlLite puts namespace declarations in this namespace.
const char kXmlnsUri[] = "http://www.w3.org/2000/xmlns/";

// Owns one reference to a COM object.
template <typename T>
class TComPtr {
public:
  TComPtr() noexcept = default;
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;
  ~TComPtr() {
    if (FObject) FObject->Release();
  }

  T* Get() const noexcept { return FObject; }
  T* operator->() const noexcept { return FObject; }
  explicit operator bool() const noexcept { return FObject != nullptr; }
  // For a function that hands out a new reference; only on an empty pointer.
  T** Put() noexcept { return &FObject; }

private:
  T* FObject = nullptr;
};

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

std::string Utf8(const wchar_t* s, UINT length) {
  if (length == 0) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return out;
}

// MinGW has no import library for xmllite.dll, so it is bound at run time.
// Searching the system folder only keeps a copy next to the test program from
// standing in for the platform's reader.
TModuleHandle LoadXmlLite() {
  return TModuleHandle(::LoadLibraryExW(L"xmllite.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
}

// Where a node starts, as the reader counts: lines and columns from 1.
struct TPosition {
  UINT Line = 0;
  UINT Column = 0;
  bool Before(const TPosition& other) const {
    return Line < other.Line || (Line == other.Line && Column < other.Column);
  }
};

// An element whose end tag is still to come. (cppcheck does not follow the
// members through the vector's back(), where they are read.)
struct TOpenElement {
  // cppcheck-suppress unusedStructMember
  TXmlElement* Element;
  // cppcheck-suppress unusedStructMember
  TPosition Start;
  std::vector<std::string> Prefixes;  // the ones this element declares
};

// Turns XmlLite's stream of nodes into the tree. The reader checks the text;
// this also refuses what the tree could not hold faithfully and Wine's reader
// lets through or misreads where Windows' does not: an attribute given twice,
// a prefix bound to no namespace or bound again inside its scope, and an
// element left open at the end of the input, for which Wine makes up an end
// tag or hands out the last node again and again.
class TTreeBuilder {
  using TPrefixes = std::vector<std::string>;

public:
  TTreeBuilder(IXmlReader& reader, std::size_t length, TXmlDocument& doc, std::string& error)
      : FReader(reader), FLength(length), FDoc(doc), FError(error) {}

  // S_FALSE at the end of the document, a failure, or S_OK for one more node.
  HRESULT Next() {
    XmlNodeType type = XmlNodeType_None;
    HRESULT hr = FReader.Read(&type);
    if (hr != S_OK) return hr;
    if (FAILED(hr = Count())) return hr;
    switch (type) {
      case XmlNodeType_XmlDeclaration:
        return Declaration();
      case XmlNodeType_Element:
        return Element();
      case XmlNodeType_EndElement:
        return EndElement();
      case XmlNodeType_Text:
      case XmlNodeType_Whitespace:
      case XmlNodeType_CDATA:
        return Text();
      default:  // comments and processing instructions
        return S_OK;
    }
  }

  // After the reader's last node.
  HRESULT Finish() {
    if (!FOpen.empty()) return NeverClosed();
    if (!FHasRoot) return Fail("no root element");
    return S_OK;
  }

private:
  HRESULT Fail(const std::string& what) {
    FError = what;
    return E_FAIL;
  }

  HRESULT NeverClosed() { return Fail("<" + FOpen.back().Element->Name.Local + "> is never closed"); }

  HRESULT Position(TPosition& out) {
    HRESULT hr = FReader.GetLineNumber(&out.Line);
    if (SUCCEEDED(hr)) hr = FReader.GetLinePosition(&out.Column);
    return hr;
  }

  // Each node takes at least one character of the text, so a reader that
  // hands out more nodes than that is repeating one.
  HRESULT Count() {
    if (++FNodes <= FLength) return S_OK;
    return FOpen.empty() ? Fail("the reader repeats a node") : NeverClosed();
  }

  // An end tag comes after its start tag; one that does not was made up by the reader.
  HRESULT EndElement() {
    if (FOpen.empty()) return Fail("an end tag with no element open");
    TPosition end;
    const HRESULT hr = Position(end);
    if (FAILED(hr)) return hr;
    if (!FOpen.back().Start.Before(end)) return NeverClosed();
    FOpen.pop_back();
    return S_OK;
  }

  // The prefix comes from the qualified name: Wine's reader gives none for a
  // prefix it could not resolve.
  HRESULT Name(TXmlName& out, std::string& prefix) {
    const wchar_t* s = nullptr;
    UINT length = 0;
    HRESULT hr = FReader.GetNamespaceUri(&s, &length);
    if (FAILED(hr)) return hr;
    out.Namespace = Utf8(s, length);
    hr = FReader.GetLocalName(&s, &length);
    if (FAILED(hr)) return hr;
    out.Local = Utf8(s, length);
    hr = FReader.GetQualifiedName(&s, &length);
    if (FAILED(hr)) return hr;
    const std::string qualified = Utf8(s, length);
    const std::size_t colon = qualified.find(':');
    prefix = colon == std::string::npos ? std::string() : qualified.substr(0, colon);
    return S_OK;
  }

  // Whether an open element declares the prefix.
  bool DeclaredAbove(const std::string& prefix) const {
    return std::any_of(FOpen.begin(), FOpen.end(), [&](const TOpenElement& open) {
      return std::find(open.Prefixes.begin(), open.Prefixes.end(), prefix) != open.Prefixes.end();
    });
  }

  // Whether a prefix is bound where the element stands: `own` holds the
  // prefixes the element itself declares.
  bool Declared(const std::string& prefix, const TPrefixes& own) const {
    if (prefix == "xml" || prefix == "xmlns") return true;
    return std::find(own.begin(), own.end(), prefix) != own.end() || DeclaredAbove(prefix);
  }

  HRESULT Value(std::string& out) {
    const wchar_t* s = nullptr;
    UINT length = 0;
    const HRESULT hr = FReader.GetValue(&s, &length);
    if (SUCCEEDED(hr)) out = Utf8(s, length);
    return hr;
  }

  HRESULT Declaration() {
    for (HRESULT hr = FReader.MoveToFirstAttribute(); hr != S_FALSE; hr = FReader.MoveToNextAttribute()) {
      if (FAILED(hr)) return hr;
      TXmlName name;
      std::string prefix;
      std::string value;
      if (FAILED(hr = Name(name, prefix)) || FAILED(hr = Value(value))) return hr;
      FDoc.Declaration.emplace_back(name.Local, value);
    }
    return S_OK;
  }

  HRESULT Element() {
    TPosition start;
    HRESULT hr = Position(start);
    if (FAILED(hr)) return hr;
    TXmlElement* element = nullptr;
    if (!FOpen.empty()) {
      element = &FOpen.back().Element->Children.emplace_back();
    } else if (!FHasRoot) {
      element = &FDoc.Root;
      FHasRoot = true;
    } else {
      return Fail("a second root element");
    }
    // Asked before the reader moves on to the attributes.
    const bool empty = FReader.IsEmptyElement() != FALSE;
    std::string prefix;
    hr = Name(element->Name, prefix);
    if (FAILED(hr)) return hr;
    // Declarations included: a prefix bound twice on one element is as wrong.
    std::vector<std::pair<std::string, TXmlName>> attributes;  // prefix and name
    TPrefixes own;
    for (hr = FReader.MoveToFirstAttribute(); hr != S_FALSE; hr = FReader.MoveToNextAttribute()) {
      if (FAILED(hr)) return hr;
      std::pair<TXmlName, std::string> attribute;
      std::string attributePrefix;
      if (FAILED(hr = Name(attribute.first, attributePrefix)) || FAILED(hr = Value(attribute.second))) return hr;
      for (const auto& before : attributes) {
        if (before.second == attribute.first) return Fail("attribute '" + attribute.first.Local + "' given twice");
      }
      attributes.emplace_back(attributePrefix, attribute.first);
      if (attribute.first.Namespace != kXmlnsUri) {
        element->Attributes.push_back(std::move(attribute));
      } else if (attributePrefix == "xmlns") {
        // Wine's reader gives such a declaration the value of the outer one,
        // and the names under it the outer namespace: no tree would be right.
        if (DeclaredAbove(attribute.first.Local)) return Fail("prefix '" + attribute.first.Local + "' bound again");
        own.push_back(attribute.first.Local);
      }
    }
    // Only now, when all of the element's own declarations are known. Wine's
    // reader puts a name with an unbound prefix in the default namespace.
    if (!prefix.empty() && !Declared(prefix, own)) return Fail("undeclared prefix '" + prefix + "'");
    for (const auto& [attributePrefix, name] : attributes) {
      if (!attributePrefix.empty() && !Declared(attributePrefix, own)) {
        return Fail("undeclared prefix '" + attributePrefix + "'");
      }
    }
    // An empty element gets no end node.
    if (!empty) FOpen.push_back({element, start, std::move(own)});
    return S_OK;
  }

  HRESULT Text() {
    // Blanks between top-level items belong to no element.
    if (FOpen.empty()) return S_OK;
    std::string value;
    const HRESULT hr = Value(value);
    if (SUCCEEDED(hr)) FOpen.back().Element->Text += value;
    return hr;
  }

  IXmlReader& FReader;
  const std::size_t FLength;
  TXmlDocument& FDoc;
  std::string& FError;
  // Only the innermost open element gets children, so these pointers stay valid.
  std::vector<TOpenElement> FOpen;
  bool FHasRoot = false;
  std::size_t FNodes = 0;
};

std::string Where(IXmlReader& reader) {
  UINT line = 0;
  UINT column = 0;
  reader.GetLineNumber(&line);
  reader.GetLinePosition(&column);
  return " at line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The reader with the module it came from. Members end in reverse order, so
// the reader is released before the module is freed.
struct TXmlLite {
  TModuleHandle Module;
  TComPtr<IXmlReader> Reader;
};

// A reader set up the one way the tests read XML.
bool OpenXmlLite(TXmlLite& out, std::string& error) {
  out.Module = LoadXmlLite();
  if (!out.Module) {
    error = "xmllite.dll did not load, error " + std::to_string(::GetLastError());
    return false;
  }
  const auto create = reinterpret_cast<decltype(&::CreateXmlReader)>(
      reinterpret_cast<void*>(::GetProcAddress(out.Module.Get(), "CreateXmlReader")));
  if (!create) {
    error = "xmllite.dll has no CreateXmlReader";
    return false;
  }
  HRESULT hr = create(__uuidof(IXmlReader), reinterpret_cast<void**>(out.Reader.Put()), nullptr);
  if (FAILED(hr)) {
    error = "CreateXmlReader failed with " + Hex(hr);
    return false;
  }
  // Prohibit is the reader's default, but the checks rest on it: a manifest has
  // no DTD, and entities one brought along would change what the tree says.
  if (FAILED(hr = out.Reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit))) {
    error = "DtdProcessing could not be set: " + Hex(hr);
    return false;
  }
  return true;
}

}  // namespace

const std::string* TXmlElement::Attribute(const std::string& local) const {
  for (const auto& [name, value] : Attributes) {
    if (name.Namespace.empty() && name.Local == local) return &value;
  }
  return nullptr;
}

std::vector<const TXmlElement*> TXmlElement::ChildrenNamed(const TXmlName& name) const {
  std::vector<const TXmlElement*> out;
  for (const TXmlElement& child : Children) {
    if (child.Name == name) out.push_back(&child);
  }
  return out;
}

std::optional<TXmlDocument> ParseXml(const std::string& text, std::string& error) {
  TXmlLite xml;
  if (!OpenXmlLite(xml, error)) return std::nullopt;
  TComPtr<IStream> stream;
  *stream.Put() = ::SHCreateMemStream(reinterpret_cast<const BYTE*>(text.data()), static_cast<UINT>(text.size()));
  if (!stream) {
    error = "SHCreateMemStream failed";
    return std::nullopt;
  }
  IXmlReader& reader = *xml.Reader.Get();
  HRESULT hr = reader.SetInput(stream.Get());
  if (FAILED(hr)) {
    error = "SetInput failed with " + Hex(hr);
    return std::nullopt;
  }
  TXmlDocument doc;
  std::string reason;
  TTreeBuilder builder(reader, text.size(), doc, reason);
  while ((hr = builder.Next()) == S_OK) {
  }
  if (SUCCEEDED(hr)) hr = builder.Finish();
  if (FAILED(hr)) {
    error = (reason.empty() ? "XmlLite error " + Hex(hr) : reason) + Where(reader);
    return std::nullopt;
  }
  return doc;
}

std::optional<std::intptr_t> ReaderDtdProcessing(std::string& error) {
  TXmlLite xml;
  if (!OpenXmlLite(xml, error)) return std::nullopt;
  LONG_PTR value = -1;
  const HRESULT hr = xml.Reader->GetProperty(XmlReaderProperty_DtdProcessing, &value);
  if (FAILED(hr)) {
    error = "GetProperty failed with " + Hex(hr);
    return std::nullopt;
  }
  return value;
}
