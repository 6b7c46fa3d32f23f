// The manifest checks are only as good as the reader under them.
#include "xml_tree.h"

#include <windows.h>
#include <xmllite.h>

#include <gtest/gtest.h>

namespace {

TEST(XmlTree, ResolvesNamespacesAndKeepsStructure) {
  const std::string text =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- top -->\n"
      "<a xmlns=\"urn:one\" xmlns:p=\"urn:two\" k='v &amp; w' p:k='other'>"
      "<b><!-- inside -->x&lt;y<![CDATA[&z]]>&#x41;<?note ?></b><p:c/><d xmlns=\"urn:three\">\n <e/></d><f xml:lang='en'/></a>\n";
  std::string error;
  const std::optional<TXmlDocument> doc = ParseXml(text, error);
  ASSERT_TRUE(doc) << error;
  ASSERT_EQ(2u, doc->Declaration.size());
  EXPECT_EQ("UTF-8", doc->Declaration[1].second);
  const TXmlElement& a = doc->Root;
  EXPECT_TRUE((a.Name == TXmlName{"urn:one", "a"}));
  ASSERT_TRUE(a.Attribute("k"));
  EXPECT_EQ("v & w", *a.Attribute("k"));
  EXPECT_EQ(nullptr, a.Attribute("xmlns")) << "declarations are not attributes";
  ASSERT_EQ(2u, a.Attributes.size());
  EXPECT_TRUE((a.Attributes[1].first == TXmlName{"urn:two", "k"})) << "a prefixed attribute is in its namespace";
  EXPECT_EQ("other", a.Attributes[1].second);
  ASSERT_EQ(4u, a.Children.size());
  struct Case {
    const char* name;
    TXmlName want;
  };
  const Case cases[] = {
      {"default namespace inherited", {"urn:one", "b"}},
      {"prefixed", {"urn:two", "c"}},
      {"default redeclared", {"urn:three", "d"}},
      {"redeclaration ends with its element", {"urn:one", "f"}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(cases[i].want.Namespace, a.Children[i].Name.Namespace);
    EXPECT_EQ(cases[i].want.Local, a.Children[i].Name.Local);
  }
  EXPECT_EQ("x<y&zA", a.Children[0].Text) << "entities, CDATA and character references, all decoded";
  ASSERT_EQ(1u, a.Children[3].Attributes.size());
  EXPECT_TRUE((a.Children[3].Attributes[0].first == TXmlName{"http://www.w3.org/XML/1998/namespace", "lang"}))
      << "the prefix xml needs no declaration";
  EXPECT_EQ("\n ", a.Children[2].Text) << "blanks between children are text too";
  ASSERT_EQ(1u, a.Children[2].Children.size());
  EXPECT_EQ("urn:three", a.Children[2].Children[0].Name.Namespace);
}

TEST(XmlTree, RejectsMalformedText) {
  struct Case {
    const char* name;
    const char* text;
  };
  // Wine's reader also takes an unknown entity and attributes with no blank
  // between them, which Windows' refuses. Only the reader sees those, in the
  // text itself, so there are no cases for them here.
  const Case cases[] = {
      {"empty", ""},
      {"unclosed element", "<a><b></b>"},
      {"ends after an empty child", "<a><b/>"},
      {"ends in text", "<a>x"},
      {"ends in a start tag", "<a k='1'"},
      {"crossed tags", "<a><b></a></b>"},
      {"unquoted value", "<a k=v/>"},
      {"'<' in a value", "<a k='<'/>"},
      {"']]>' in text", "<a>]]></a>"},
      {"attribute twice", "<a k='1' k='2'/>"},
      {"attribute twice through two prefixes", "<a xmlns:p='urn:p' xmlns:q='urn:p' p:k='1' q:k='2'/>"},
      {"prefix bound twice", "<a xmlns:p='urn:p' xmlns:p='urn:q'/>"},
      {"undeclared prefix", "<p:a/>"},
      {"undeclared attribute prefix", "<a p:k='1'/>"},
      {"undeclared prefix under a default namespace", "<a xmlns='urn:d'><p:b/></a>"},
      {"undeclared prefix, declared only on a sibling", "<a><b xmlns:p='urn:p'/><p:c/></a>"},
      {"ends in a comment", "<a><!-- x -->"},
      {"no element, only a comment", "<!-- x -->"},
      {"a declaration after blanks", "  <?xml version='1.0'?><a/>"},
      {"two roots", "<a/><b/>"},
      {"text after the root", "<a/>x"},
      {"unterminated comment", "<a/><!-- x"},
      {"a DTD", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(ParseXml(c.text, error));
    EXPECT_NE(std::string::npos, error.find(" at line ")) << "says where: " << error;
  }
}

// Wine's reader reads a prefix bound again inside its scope as the outer
// binding, declaration and all; Windows' reads it right. Either the tree is
// right or there is none.
TEST(XmlTree, APrefixBoundAgainIsReadRightOrRefused) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"element", "<a xmlns:p='urn:p'><b xmlns:p='urn:q'><p:c/></b></a>"},
      {"attribute", "<a xmlns:p='urn:p'><b xmlns:p='urn:q' p:k='1'/></a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const std::optional<TXmlDocument> doc = ParseXml(c.text, error);
    if (!doc) {
      EXPECT_NE(std::string::npos, error.find("'p' bound again")) << error;
      continue;
    }
    ASSERT_EQ(1u, doc->Root.Children.size());
    const TXmlElement& b = doc->Root.Children[0];
    const std::string& got = b.Children.empty() ? b.Attributes.at(0).first.Namespace : b.Children[0].Name.Namespace;
    EXPECT_EQ("urn:q", got);
  }
}

TEST(XmlTree, ReaderProhibitsDtds_Seam) {
  std::string error;
  const std::optional<std::intptr_t> setting = ReaderDtdProcessing(error);
  ASSERT_TRUE(setting) << error;
  EXPECT_EQ(DtdProcessing_Prohibit, *setting);
}

}  // namespace
