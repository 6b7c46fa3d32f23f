#pragma once
// A manifest as a small tree, read by XmlLite: the XML reader of Windows
// itself, so the checks see the document as the platform's parser does.
// Strings are UTF-8. Wine's reader takes much that is not well-formed XML,
// so the build host checks the manifest with a strict parser
// (well_formed.py); the tree is only as strict as the reader under it.
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TXmlName {
  std::string Namespace;  // the URI XmlLite resolved; empty for none
  std::string Local;
  bool operator==(const TXmlName& other) const { return Namespace == other.Namespace && Local == other.Local; }
};

struct TXmlElement {
  TXmlName Name;
  // Unprefixed attributes are in no namespace; namespace declarations are not listed.
  std::vector<std::pair<TXmlName, std::string>> Attributes;
  std::string Text;  // the element's own character data, entities decoded
  std::vector<TXmlElement> Children;

  const std::string* Attribute(const std::string& local) const;
  std::vector<const TXmlElement*> ChildrenNamed(const TXmlName& name) const;
};

struct TXmlDocument {
  std::vector<std::pair<std::string, std::string>> Declaration;  // pseudo-attributes of <?xml ...?>
  TXmlElement Root;
};

// Nothing when XmlLite rejects the text or cannot be loaded; `error` says why and where.
std::optional<TXmlDocument> ParseXml(const std::string& text, std::string& error);
