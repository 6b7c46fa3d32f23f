#include "xml_tree.h"

#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <cstdio>
#include <utility>

#include "test_handles.h"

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

// Turns XmlLite's stream of nodes into the tree. Whether the text is
// well-formed is settled before, on the build host (well_formed.py), where
// Wine's reader lets much through; this only has to build the tree.
class TTreeBuilder {
public:
  TTreeBuilder(IXmlReader& reader, std::size_t length, TXmlDocument& doc, std::string& error)
      : FReader(reader), FLength(length), FDoc(doc), FError(error) {}

  // S_FALSE at the end of the document, a failure, or S_OK for one more node.
  HRESULT Next() {
    XmlNodeType type = XmlNodeType_None;
    const HRESULT hr = FReader.Read(&type);
    if (hr != S_OK) return hr;
    // Each node takes at least one character of the text. On text that ends
    // inside an element Wine's reader may hand out its last node again and
    // again; counting keeps the read from running on for ever.
    if (++FNodes > FLength) return Fail("the reader repeats a node");
    switch (type) {
      case XmlNodeType_XmlDeclaration: return Declaration();
      case XmlNodeType_Element: return Element();
      case XmlNodeType_EndElement: return EndElement();
      case XmlNodeType_Text:
      case XmlNodeType_Whitespace:
      case XmlNodeType_CDATA: return Text();
      default:  // comments and processing instructions
        return S_OK;
    }
  }

  // After the reader's last node.
  HRESULT Finish() { return FHasRoot ? S_OK : Fail("no root element"); }

private:
  HRESULT Fail(const std::string& what) {
    FError = what;
    return E_FAIL;
  }

  HRESULT Name(TXmlName& out) {
    const wchar_t* s = nullptr;
    UINT length = 0;
    HRESULT hr = FReader.GetNamespaceUri(&s, &length);
    if (FAILED(hr)) return hr;
    out.Namespace = Utf8(s, length);
    hr = FReader.GetLocalName(&s, &length);
    if (SUCCEEDED(hr)) out.Local = Utf8(s, length);
    return hr;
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
      std::string value;
      if (FAILED(hr = Name(name)) || FAILED(hr = Value(value))) return hr;
      FDoc.Declaration.emplace_back(name.Local, value);
    }
    return S_OK;
  }

  HRESULT Element() {
    TXmlElement* element = nullptr;
    if (!FOpen.empty()) {
      element = &FOpen.back()->Children.emplace_back();
    } else if (!FHasRoot) {
      element = &FDoc.Root;
      FHasRoot = true;
    } else {
      return Fail("a second root element");
    }
    // Asked before the reader moves on to the attributes.
    const bool empty = FReader.IsEmptyElement() != FALSE;
    HRESULT hr = Name(element->Name);
    if (FAILED(hr)) return hr;
    for (hr = FReader.MoveToFirstAttribute(); hr != S_FALSE; hr = FReader.MoveToNextAttribute()) {
      if (FAILED(hr)) return hr;
      std::pair<TXmlName, std::string> attribute;
      if (FAILED(hr = Name(attribute.first)) || FAILED(hr = Value(attribute.second))) return hr;
      if (attribute.first.Namespace != kXmlnsUri) element->Attributes.push_back(std::move(attribute));
    }
    // An empty element gets no end node.
    if (!empty) FOpen.push_back(element);
    return S_OK;
  }

  HRESULT EndElement() {
    if (FOpen.empty()) return Fail("an end tag with no element open");
    FOpen.pop_back();
    return S_OK;
  }

  HRESULT Text() {
    // Blanks between top-level items belong to no element.
    if (FOpen.empty()) return S_OK;
    std::string value;
    const HRESULT hr = Value(value);
    if (SUCCEEDED(hr)) FOpen.back()->Text += value;
    return hr;
  }

  IXmlReader& FReader;
  const std::size_t FLength;
  TXmlDocument& FDoc;
  std::string& FError;
  // The elements whose end tags are still to come. Only the innermost gets
  // children, so these pointers stay valid.
  std::vector<TXmlElement*> FOpen;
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

// A new reader with XmlLite's defaults, DTDs prohibited among them: a manifest
// has none, and entities one brought along would change what the tree says.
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
  const HRESULT hr = create(__uuidof(IXmlReader), reinterpret_cast<void**>(out.Reader.Put()), nullptr);
  if (FAILED(hr)) {
    error = "CreateXmlReader failed with " + Hex(hr);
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
