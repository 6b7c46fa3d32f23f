#include "layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::wstring kHeader = L"form f_T : Tf_T\n  ClientWidth = 100\n  ClientHeight = 50\n";

TEST(ParseLayout, ReadsEveryKindOfValue) {
  const TLayout layout = ParseLayout(
      L"# a comment\n"
      L"form f_T : Tf_T\n"
      L"  ClientWidth  = 626\n"
      L"  ClientHeight = 89\n"
      L"  Caption      = \"Say \\\"hi\\\" \\\\ there\"\n"
      L"  Color        = clBtnFace\n"
      L"  Font.Height  = -12\n"
      L"  Font.Style   = []\n"
      L"  DesignSize   = 626, 89\n"
      L"\r\n"
      L"button b_Ok\r\n"
      L"  Anchors  = [left, top, right]\r\n"
      L"  Default  = true\r\n"
      L"  Cancel   = false\r\n"
      L"  OnClick  = b_OkClick\r\n"
      L"  Caption  = \"\x00C4&\x0416\"\r\n"
      L"\t# indented comment\n"
      L"edit ed_X\n"
      L"  TabOrder = 0\n");
  EXPECT_EQ(L"f_T", layout.Form.Name);
  EXPECT_EQ(L"Tf_T", layout.Form.ClassName);
  EXPECT_EQ(626, layout.Form.Integer(L"ClientWidth", 0));
  EXPECT_EQ(L"Say \"hi\" \\ there", layout.Form.Text(L"Caption"));
  EXPECT_EQ(L"clBtnFace", layout.Form.Text(L"Color"));
  EXPECT_EQ(-12, layout.Form.Integer(L"Font.Height", 0));
  EXPECT_TRUE(layout.Form.Items(L"Font.Style", {L"x"}).empty());
  EXPECT_EQ(626, layout.Form.Properties.at(L"DesignSize").First);
  EXPECT_EQ(89, layout.Form.Properties.at(L"DesignSize").Second);
  ASSERT_EQ(2u, layout.Controls.size());
  const TLayoutObject& ok = layout.Controls[0];
  EXPECT_EQ(L"button", ok.Kind);
  EXPECT_EQ(L"b_Ok", ok.Name);
  EXPECT_EQ((std::vector<std::wstring>{L"left", L"top", L"right"}), ok.Items(L"Anchors", {}));
  EXPECT_TRUE(ok.Boolean(L"Default", false));
  EXPECT_FALSE(ok.Boolean(L"Cancel", true));
  EXPECT_EQ(L"b_OkClick", ok.Text(L"OnClick"));
  EXPECT_EQ(L"\x00C4&\x0416", ok.Text(L"Caption"));
  EXPECT_EQ(L"edit", layout.Controls[1].Kind);
  EXPECT_EQ(0, layout.Controls[1].Integer(L"TabOrder", -1));
  EXPECT_EQ(18, layout.Controls[1].Line);
}

TEST(ParseLayout, MalformedLayoutsNameTheirLine) {
  struct Case {
    const char* name;
    std::wstring text;
    const char* wantInMessage;
  };
  const Case cases[] = {
      {"empty", L"", "no form"},
      {"only comments", L"# nothing\n", "no form"},
      {"unknown kind", kHeader + L"listbox l_X\n", "line 4: unknown kind 'listbox'"},
      {"control before form", L"label l_X\n", "line 1: the form must come before"},
      {"second form", kHeader + L"form f_U : Tf_U\n", "line 4: a layout describes one form"},
      {"form without class", L"form f_T\n", "expected ':'"},
      {"property before any header", L"  Left = 1\n", "line 1: a property before any form"},
      {"unknown property", kHeader + L"  Colour = clBtnFace\n", "line 4: unknown property 'Colour' for a form"},
      {"property of another kind", kHeader + L"label l_X\n  OnClick = x\n", "unknown property 'OnClick' for a label"},
      {"Text on a button", kHeader + L"button b_X\n  Text = \"a\"\n", "unknown property 'Text' for a button"},
      {"integer expected", kHeader + L"label l_X\n  Left = x\n", "line 5: Left takes an integer"},
      {"integer out of range", kHeader + L"label l_X\n  Left = 99999999999\n", "out of range"},
      {"boolean expected", kHeader + L"button b_X\n  Default = yes\n", "Default takes true or false"},
      {"string expected", kHeader + L"label l_X\n  Caption = abc\n", "Caption takes a quoted string"},
      {"unterminated string", kHeader + L"label l_X\n  Caption = \"abc\n", "unterminated string"},
      {"bad escape", kHeader + L"label l_X\n  Caption = \"a\\nb\"\n", "backslash"},
      {"unknown colour", L"form f_T : Tf_T\n  Color = clPink\n", "unknown value 'clPink' for Color"},
      {"unknown anchor", kHeader + L"label l_X\n  Anchors = [left, middle]\n", "unknown member 'middle'"},
      {"anchor twice", kHeader + L"label l_X\n  Anchors = [left, left]\n", "'left' is named twice"},
      {"set without brackets", kHeader + L"label l_X\n  Anchors = left\n", "Anchors takes a set"},
      {"unclosed set", kHeader + L"label l_X\n  Anchors = [left\n", "expected ']'"},
      {"pair with one number", L"form f_T : Tf_T\n  DesignSize = 5\n", "expected ','"},
      {"text after value", kHeader + L"label l_X\n  Left = 5 6\n", "unexpected text after the value of Left"},
      {"missing equals", kHeader + L"label l_X\n  Left 5\n", "expected '='"},
      {"property set twice", kHeader + L"label l_X\n  Left = 5\n  Left = 6\n", "line 6: 'Left' is set twice"},
      {"name used twice", kHeader + L"label l_X\nedit l_X\n", "line 5: the name 'l_X' is used twice"},
      {"control without name", kHeader + L"label\n", "expected a name"},
      {"text after control name", kHeader + L"label l_X extra\n", "unexpected text after the control's name"},
      {"form without client width", L"form f_T : Tf_T\n  ClientHeight = 5\n", "the form needs ClientWidth"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseLayout(c.text);
      ADD_FAILURE() << "parsed without error";
    } catch (const TLayoutError& error) {
      EXPECT_NE(std::string::npos, std::string(error.what()).find(c.wantInMessage)) << error.what();
    }
  }
}

TEST(LayoutTextFromUtf8, DecodesAndRejects) {
  EXPECT_EQ(L"a\x00C4\x0416", LayoutTextFromUtf8("a\xC3\x84\xD0\x96"));
  EXPECT_EQ(L"x", LayoutTextFromUtf8("\xEF\xBB\xBFx"));  // byte-order mark dropped
  EXPECT_EQ(L"", LayoutTextFromUtf8(""));
  EXPECT_THROW(LayoutTextFromUtf8("a\xC3"), TLayoutError);
  EXPECT_THROW(LayoutTextFromUtf8("\xFF\xFE"), TLayoutError);
  // And back, for error messages.
  EXPECT_EQ("a\xC3\x84\xD0\x96", Utf8(L"a\x00C4\x0416"));
  EXPECT_EQ(L"a\x00C4\x0416", LayoutTextFromUtf8(Utf8(L"a\x00C4\x0416")));
  EXPECT_EQ("", Utf8(L""));
}

}  // namespace

namespace {

TEST(DecimalText, Table) {
  EXPECT_EQ("0", DecimalText(0));
  EXPECT_EQ("7", DecimalText(7));
  EXPECT_EQ("-12", DecimalText(-12));
  EXPECT_EQ("2147483647", DecimalText(2147483647));
  EXPECT_EQ("-2147483648", DecimalText(-2147483647 - 1));
}

}  // namespace
