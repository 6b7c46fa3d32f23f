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
      L"  TabOrder = 1\n");
  EXPECT_EQ(L"f_T", layout.Form.Name);
  EXPECT_EQ(L"Tf_T", layout.Form.ClassName);
  EXPECT_EQ(626, layout.Form.ClientWidth);
  EXPECT_EQ(L"Say \"hi\" \\ there", layout.Form.Caption);
  EXPECT_EQ(-12, layout.Form.Font.lfHeight);
  EXPECT_EQ(FW_NORMAL, layout.Form.Font.lfWeight);
  EXPECT_EQ(626, layout.Form.DesignSize.Width);
  EXPECT_EQ(89, layout.Form.DesignSize.Height);
  ASSERT_EQ(2u, layout.Controls.size());
  const TControlLayout& ok = layout.Controls[0];
  EXPECT_EQ(TControlKind::Button, ok.Kind);
  EXPECT_EQ(L"b_Ok", ok.Name);
  EXPECT_EQ(akLeft | akTop | akRight, ok.Anchors);
  EXPECT_TRUE(ok.Default);
  EXPECT_FALSE(ok.Cancel);
  EXPECT_EQ(L"b_OkClick", ok.OnClick);
  EXPECT_EQ(L"\x00C4&\x0416", ok.Text);
  EXPECT_EQ(TControlKind::Edit, layout.Controls[1].Kind);
  EXPECT_EQ(1, layout.Controls[1].TabOrder);
  EXPECT_EQ(18, layout.Controls[1].Line);
}

// Every value the format offers, against what a layout that leaves it out gets.
TEST(ParseLayout, EachPropertyAgainstItsDefault) {
  const TLayout bare = ParseLayout(kHeader + L"label l_X\nedit ed_X\nbutton b_X\n");
  const TFormLayout& form = bare.Form;
  EXPECT_EQ(L"", form.Caption);
  EXPECT_EQ(100, form.DesignSize.Width);  // the client size
  EXPECT_EQ(50, form.DesignSize.Height);
  EXPECT_EQ(std::wstring(L"Segoe UI"), form.Font.lfFaceName);
  EXPECT_EQ(-12, form.Font.lfHeight);
  EXPECT_EQ(DEFAULT_CHARSET, form.Font.lfCharSet);
  EXPECT_EQ(FW_NORMAL, form.Font.lfWeight);
  EXPECT_FALSE(form.Font.lfItalic || form.Font.lfUnderline || form.Font.lfStrikeOut);
  for (const TControlLayout& control : bare.Controls) {
    SCOPED_TRACE(Utf8(control.Name));
    EXPECT_EQ(akLeft | akTop, control.Anchors);
    EXPECT_EQ((TBounds{0, 0, 0, 0}), control.Bounds);
    EXPECT_EQ(L"", control.Text);
    EXPECT_FALSE(control.Default || control.Cancel);
    EXPECT_EQ(L"", control.OnClick);
  }
  // Labels are no tab stops; the others count on from those written before them.
  EXPECT_EQ(-1, bare.Controls[0].TabOrder);
  EXPECT_EQ(0, bare.Controls[1].TabOrder);
  EXPECT_EQ(1, bare.Controls[2].TabOrder);

  // The colours, the charset and the style take only what the form has
  // anyway, which leaves the font as a layout without them has it.
  const TLayout set = ParseLayout(
      L"form f_T : Tf_T\n  Left = 3\n  Top = 4\n  TextHeight = 15\n  ClientWidth = 100\n  ClientHeight = 50\n"
      L"  Color = clBtnFace\n  Font.Color = clWindowText\n  Font.Charset = DEFAULT_CHARSET\n"
      L"  Font.Name = \"Tahoma\"\n  Font.Height = -15\n  Font.Style = []\n"
      L"label l_X\n  Left = 1\n  Top = 2\n  Width = 3\n  Height = 4\n  Anchors = [top, right]\n  Caption = \"c\"\n"
      L"button b_X\n  TabOrder = 0\n  Anchors = [left, top, right]\n  Cancel = true\n  Caption = \"b\"\n"
      L"edit ed_X\n  TabOrder = 1\n  Text = \"t\"\n");
  EXPECT_EQ(std::wstring(L"Tahoma"), set.Form.Font.lfFaceName);
  EXPECT_EQ(-15, set.Form.Font.lfHeight);
  EXPECT_EQ(DEFAULT_CHARSET, set.Form.Font.lfCharSet);
  EXPECT_EQ(FW_NORMAL, set.Form.Font.lfWeight);
  EXPECT_FALSE(set.Form.Font.lfItalic || set.Form.Font.lfUnderline || set.Form.Font.lfStrikeOut);
  const TControlLayout& label = set.Controls[0];
  EXPECT_EQ((TBounds{1, 2, 3, 4}), label.Bounds);
  EXPECT_EQ(akTop | akRight, label.Anchors);
  EXPECT_EQ(L"c", label.Text);
  const TControlLayout& button = set.Controls[1];
  EXPECT_EQ(0, button.TabOrder);
  EXPECT_EQ(akLeft | akTop | akRight, button.Anchors);
  EXPECT_TRUE(button.Cancel);
  EXPECT_EQ(L"b", button.Text);
  EXPECT_EQ(1, set.Controls[2].TabOrder);
  EXPECT_EQ(L"t", set.Controls[2].Text);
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
      {"bottom anchor", kHeader + L"label l_X\n  Anchors = [left, bottom]\n",
       "line 5: unknown member 'bottom' for Anchors"},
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
      {"form without client height", L"form f_T : Tf_T\n  ClientWidth = 5\n", "line 1: the form needs ClientHeight"},
      {"Left of the form set twice", kHeader + L"  Left = 1\n  Left = 2\n", "line 5: 'Left' is set twice"},
      {"Text on a label", kHeader + L"label l_X\n  Text = \"a\"\n", "unknown property 'Text' for a label"},
      {"negative tab order", kHeader + L"edit ed_X\n  TabOrder = -1\n", "line 5: TabOrder -1 is out of order"},
      {"tab order used twice", kHeader + L"edit ed_X\n  TabOrder = 0\nbutton b_X\n  TabOrder = 0\n",
       "line 7: TabOrder 0 is out of order: this is tab stop 1"},
      {"tab order against the written order", kHeader + L"edit ed_X\n  TabOrder = 1\nbutton b_X\n  TabOrder = 0\n",
       "line 5: TabOrder 1 is out of order"},
      {"a label counts as no tab stop", kHeader + L"label l_X\nedit ed_X\n  TabOrder = 1\n",
       "line 6: TabOrder 1 is out of order: this is tab stop 0"},
      // The form's face, its text colour and its font are those the window has.
      {"another face colour", L"form f_T : Tf_T\n  Color = clWindow\n", "line 2: unknown value 'clWindow' for Color"},
      {"another text colour", L"form f_T : Tf_T\n  Font.Color = clBtnText\n",
       "line 2: unknown value 'clBtnText' for Font.Color"},
      {"another charset", L"form f_T : Tf_T\n  Font.Charset = ANSI_CHARSET\n",
       "line 2: unknown value 'ANSI_CHARSET' for Font.Charset"},
      {"a bold font", L"form f_T : Tf_T\n  Font.Style = [bold]\n", "line 2: unknown member 'bold' for Font.Style"},
      {"an italic font", L"form f_T : Tf_T\n  Font.Style = [italic]\n", "unknown member 'italic' for Font.Style"},
      {"an underlined font", L"form f_T : Tf_T\n  Font.Style = [underline]\n",
       "unknown member 'underline' for Font.Style"},
      {"a struck-out font", L"form f_T : Tf_T\n  Font.Style = [strikeout]\n",
       "unknown member 'strikeout' for Font.Style"},
      // Every control follows the top, and the left or the right or both.
      {"no anchors", kHeader + L"label l_X\n  Anchors = []\n", "line 5: Anchors takes top, and left or right or both"},
      {"left without top", kHeader + L"label l_X\n  Anchors = [left]\n", "Anchors takes top, and left or right"},
      {"left and right without top", kHeader + L"label l_X\n  Anchors = [left, right]\n",
       "Anchors takes top, and left or right"},
      {"top alone", kHeader + L"label l_X\n  Anchors = [top]\n", "Anchors takes top, and left or right"},
      {"font name too long", L"form f_T : Tf_T\n  Font.Name = \"" + std::wstring(32, L'x') + L"\"\n",
       "line 2: Font.Name is longer"},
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
