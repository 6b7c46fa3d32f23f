#include "xml_tree.h"

#include <map>

namespace {

class TXmlReader {
public:
  TXmlReader(const std::string& text, std::string& error) : FText(text), FError(error) {}

  std::optional<TXmlDocument> Document() {
    TXmlDocument doc;
    if (FText.compare(0, 3, "\xEF\xBB\xBF") == 0) FAt = 3;
    if (Ahead("<?xml")) {
      FAt += 5;
      if (!PseudoAttributes(doc.Declaration)) return std::nullopt;
    }
    if (!Misc()) return std::nullopt;
    std::vector<std::map<std::string, std::string>> scopes{{{"xml", "http://www.w3.org/XML/1998/namespace"}}};
    if (!Ahead("<")) {
      Fail("no root element");
      return std::nullopt;
    }
    if (!Element(doc.Root, scopes)) return std::nullopt;
    if (!Misc()) return std::nullopt;
    if (FAt != FText.size()) {
      Fail("text after the root element");
      return std::nullopt;
    }
    return doc;
  }

private:
  using TScopes = std::vector<std::map<std::string, std::string>>;

  bool Fail(const std::string& what) {
    FError = what + " at offset " + std::to_string(FAt);
    return false;
  }

  bool Ahead(const char* s) const { return FText.compare(FAt, std::char_traits<char>::length(s), s) == 0; }

  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  static bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
  }

  void SkipBlanks() {
    while (FAt < FText.size() && IsBlank(FText[FAt])) ++FAt;
  }

  // Blanks and comments between the top-level items.
  bool Misc() {
    for (;;) {
      SkipBlanks();
      if (!Ahead("<!--")) return true;
      if (!Comment()) return false;
    }
  }

  bool Comment() {
    const std::size_t end = FText.find("-->", FAt + 4);
    if (end == std::string::npos) return Fail("unterminated comment");
    FAt = end + 3;
    return true;
  }

  bool Name(std::string& out) {
    const std::size_t start = FAt;
    while (FAt < FText.size() && IsNameChar(FText[FAt])) ++FAt;
    if (FAt == start) return Fail("name expected");
    out = FText.substr(start, FAt - start);
    return true;
  }

  bool Decode(const std::string& raw, std::string& out) {
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    out.clear();
    for (std::size_t i = 0; i < raw.size();) {
      if (raw[i] != '&') {
        out += raw[i++];
        continue;
      }
      bool known = false;
      for (const auto& [entity, c] : kEntities) {
        const std::size_t n = std::char_traits<char>::length(entity);
        if (raw.compare(i, n, entity) == 0) {
          out += c;
          i += n;
          known = true;
          break;
        }
      }
      if (!known) return Fail("unknown entity");
    }
    return true;
  }

  bool QuotedValue(std::string& out) {
    if (FAt >= FText.size() || (FText[FAt] != '"' && FText[FAt] != '\'')) return Fail("quoted value expected");
    const char quote = FText[FAt++];
    const std::size_t end = FText.find(quote, FAt);
    if (end == std::string::npos) return Fail("unterminated value");
    const std::string raw = FText.substr(FAt, end - FAt);
    if (raw.find('<') != std::string::npos) return Fail("'<' in a value");
    FAt = end + 1;
    return Decode(raw, out);
  }

  bool Attribute(std::string& name, std::string& value) {
    if (!Name(name)) return false;
    SkipBlanks();
    if (!Ahead("=")) return Fail("'=' expected");
    ++FAt;
    SkipBlanks();
    return QuotedValue(value);
  }

  bool PseudoAttributes(std::vector<std::pair<std::string, std::string>>& out) {
    for (;;) {
      SkipBlanks();
      if (Ahead("?>")) {
        FAt += 2;
        return true;
      }
      std::string name, value;
      if (!Attribute(name, value)) return false;
      out.emplace_back(name, value);
    }
  }

  bool Resolve(const std::string& qualified, const TScopes& scopes, bool isAttribute, TXmlName& out) {
    const std::size_t colon = qualified.find(':');
    const std::string prefix = colon == std::string::npos ? "" : qualified.substr(0, colon);
    out.Local = colon == std::string::npos ? qualified : qualified.substr(colon + 1);
    out.Namespace.clear();
    if (prefix.empty() && isAttribute) return true;
    for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope) {
      auto found = scope->find(prefix);
      if (found != scope->end()) {
        out.Namespace = found->second;
        return true;
      }
    }
    if (prefix.empty()) return true;
    return Fail("undeclared prefix '" + prefix + "'");
  }

  bool Element(TXmlElement& out, TScopes& scopes) {
    ++FAt;  // '<'
    std::string qualified;
    if (!Name(qualified)) return false;
    std::vector<std::pair<std::string, std::string>> raw;
    std::map<std::string, std::string> scope;
    bool empty = false;
    for (;;) {
      const std::size_t before = FAt;
      SkipBlanks();
      if (Ahead("/>")) {
        FAt += 2;
        empty = true;
        break;
      }
      if (Ahead(">")) {
        ++FAt;
        break;
      }
      if (FAt == before) return Fail("blank expected before an attribute");
      std::string name, value;
      if (!Attribute(name, value)) return false;
      if (name == "xmlns") {
        scope[""] = value;
      } else if (name.compare(0, 6, "xmlns:") == 0) {
        scope[name.substr(6)] = value;
      } else {
        raw.emplace_back(name, value);
      }
    }
    scopes.push_back(scope);
    if (!Resolve(qualified, scopes, false, out.Name)) return false;
    for (const auto& [name, value] : raw) {
      TXmlName resolved;
      if (!Resolve(name, scopes, true, resolved)) return false;
      for (const auto& seen : out.Attributes) {
        if (seen.first == resolved) return Fail("attribute '" + name + "' given twice");
      }
      out.Attributes.emplace_back(resolved, value);
    }
    if (!empty && !Content(out, qualified, scopes)) return false;
    scopes.pop_back();
    return true;
  }

  bool Content(TXmlElement& out, const std::string& qualified, TScopes& scopes) {
    std::string text;
    for (;;) {
      if (FAt >= FText.size()) return Fail("<" + qualified + "> is never closed");
      if (Ahead("<!--")) {
        if (!Comment()) return false;
      } else if (Ahead("</")) {
        FAt += 2;
        std::string closing;
        if (!Name(closing)) return false;
        SkipBlanks();
        if (closing != qualified || !Ahead(">")) return Fail("</" + closing + "> closes <" + qualified + ">");
        ++FAt;
        return Decode(text, out.Text);
      } else if (Ahead("<![CDATA[") || Ahead("<!") || Ahead("<?")) {
        return Fail("markup this reader does not take");
      } else if (Ahead("<")) {
        out.Children.emplace_back();
        if (!Element(out.Children.back(), scopes)) return false;
      } else {
        text += FText[FAt++];
      }
    }
  }

  const std::string& FText;
  std::string& FError;
  std::size_t FAt = 0;
};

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
  return TXmlReader(text, error).Document();
}
