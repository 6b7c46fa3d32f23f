// The manifest checks are only as good as the reader under them.
#include "xml_tree.h"

#include <gtest/gtest.h>

namespace {

TEST(XmlTree, ResolvesNamespacesAndKeepsStructure) {
  const std::string text =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- top -->\n"
      "<a xmlns=\"urn:one\" xmlns:p=\"urn:two\" k='v &amp; w' p:k='other'>"
      "<b><!-- inside -->x&lt;y<![CDATA[&z]]>&#x41;<?note ?></b><p:c/><d xmlns=\"urn:three\">\n <e/></d><f "
      "xml:lang='en'/></a>\n";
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

// Well-formedness is the host's check (well_formed_test.py holds the table of
// malformed text); the tree must still end its read on text it cannot read
// and say where, on Windows' reader and on Wine's, which on text that ends
// inside an element hands out its last node again and again.
TEST(XmlTree, EndsAndSaysWhereOnTextItCannotRead) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"ends after an empty child", "<a><b/>"},
      {"ends in text", "<a>x"},
      {"ends in a comment", "<a><!-- x -->"},
      {"ends in a start tag", "<a k='1'"},
      {"crossed tags", "<a><b></a></b>"},
      {"unquoted value", "<a k=v/>"},
      {"no element, only a comment", "<!-- x -->"},
      {"two roots", "<a/><b/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(ParseXml(c.text, error));
    EXPECT_NE(std::string::npos, error.find(" at line ")) << "says where: " << error;
  }
}

}  // namespace
