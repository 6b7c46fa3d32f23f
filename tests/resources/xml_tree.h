#pragma once
// Just enough XML for an application manifest: elements, attributes, text,
// comments and a declaration, with namespaces resolved. No DTDs, no CDATA.
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TXmlName {
  std::string Namespace;  // the resolved URI; empty for none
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

// Nothing when the text is not well-formed in the subset above; `error` says where.
std::optional<TXmlDocument> ParseXml(const std::string& text, std::string& error);
