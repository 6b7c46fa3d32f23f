#include "passed_commandline.h"

#include <gtest/gtest.h>

#include <string>

#include "checked.h"

namespace {

const std::wstring kOwnPath = L"C:\\Apps\\Tool.exe";

struct Case {
  const char* name;
  std::wstring raw;
  std::wstring want;
};

TEST(GetPassedCommandline, OwnNameVariants) {
  const Case cases[] = {
      {"quoted path (variant 2)", L"\"C:\\Apps\\Tool.exe\" /open a.txt", L"/open a.txt"},
      {"bare path (variant 1)", L"C:\\Apps\\Tool.exe /open a.txt", L"/open a.txt"},
      {"case ignored", L"c:\\apps\\TOOL.EXE -x", L"-x"},
      {"bare name (variant 3)", L"Tool.exe -x", L"-x"},
      {"quoted name (variant 4)", L"\"Tool.exe\" -x", L"-x"},
      {"quoted name, other case", L"\"tOOL.eXE\" -x", L"-x"},
      {"only quoted path", L"\"C:\\Apps\\Tool.exe\"", L""},
      {"quoted path and blanks", L"\"C:\\Apps\\Tool.exe\"    \t ", L""},
      {"only bare path", L"C:\\Apps\\Tool.exe", L""},
      {"relative path matches nothing", L".\\Tool.exe -x", L".\\Tool.exe -x"},
      {"name without extension matches nothing", L"Tool -x", L"Tool -x"},
      {"no separator needed", L"Tool.exe/x", L"/x"},
      {"no separator after path", L"C:\\Apps\\Tool.exe-y", L"-y"},
      {"second occurrence stays", L"Tool.exe Tool.exe C:\\Apps\\Tool.exe", L"Tool.exe C:\\Apps\\Tool.exe"},
      {"unclosed quote matches nothing", L"\"C:\\Apps\\Tool.exe -x", L"\"C:\\Apps\\Tool.exe -x"},
      {"quote only after", L"C:\\Apps\\Tool.exe\" -x", L"\" -x"},
      {"leading blank defeats every variant", L" Tool.exe -x", L"Tool.exe -x"},
      {"empty line", L"", L""},
      {"shorter than every variant", L"Too", L"Too"},
      {"other program", L"\"C:\\Apps\\Other.exe\" -x", L"\"C:\\Apps\\Other.exe\" -x"},
      {"path of another folder", L"D:\\Apps\\Tool.exe -x", L"D:\\Apps\\Tool.exe -x"},
      {"quoted path wins over quoted name", L"\"C:\\Apps\\Tool.exe\"\"Tool.exe\"", L"\"Tool.exe\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, GetPassedCommandline(c.raw, kOwnPath));
  }
}

TEST(GetPassedCommandline, TrimsCodeUnitsBelow33AndNothingElse) {
  std::wstring allLow;
  for (wchar_t ch = 1; ch <= 32; ++ch) allLow += ch;
  const Case cases[] = {
      {"tabs, blanks, line feeds", L"Tool.exe \t\r\n-x a\t\n ", L"-x a"},
      {"every unit 1..32 at both ends", L"Tool.exe" + allLow + L"-x" + allLow, L"-x"},
      {"NUL at both ends", L"Tool.exe" + std::wstring(1, L'\0') + L"-x" + std::wstring(1, L'\0'), L"-x"},
      {"only low units", L"Tool.exe" + allLow, L""},
      {"inner runs stay", L"Tool.exe   a   \"b  c\"\t d  ", L"a   \"b  c\"\t d"},
      {"DEL stays", L"Tool.exe \x7F-x\x7F ", L"\x7F-x\x7F"},
      {"no-break space stays", L"Tool.exe \xA0-x\xA0", L"\xA0-x\xA0"},
      {"ideographic space stays", L"Tool.exe \x3000-x\x3000", L"\x3000-x\x3000"},
      {"'!' (33) stays", L"Tool.exe !x!", L"!x!"},
      {"whole line trimmed when nothing matches", L"\t Other -x \n", L"Other -x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, GetPassedCommandline(c.raw, kOwnPath));
  }
}

TEST(GetPassedCommandline, NonAsciiCaseFoldsThroughCompareString) {
  // Case pairs that hold in every common locale: Latin-1, Greek, Cyrillic.
  const std::wstring ownPath = L"C:\\\x00C4pfel\\\x03A9mega\x0416.exe";  // Äpfel\ΩmegaЖ.exe
  const Case cases[] = {
      {"lower-case path", L"c:\\\x00E4pfel\\\x03C9mega\x0436.exe -x", L"-x"},
      {"upper-case quoted name", L"\"\x03A9MEGA\x0416.EXE\" -x", L"-x"},
      {"different letter is no match", L"\"\x03A8mega\x0416.exe\" -x", L"\"\x03A8mega\x0416.exe\" -x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, GetPassedCommandline(c.raw, ownPath));
  }
}

TEST(GetPassedCommandline, KeepsNonBmpAndUnpairedSurrogatesInTheParameters) {
  const std::wstring params = L"\xD83D\xDE00 x \xD800 y \xDC00";
  EXPECT_EQ(params, GetPassedCommandline(L"Tool.exe " + params, kOwnPath));
}

TEST(GetPassedCommandline, OwnPathWithBlanksNeedsNoQuotes) {
  const std::wstring ownPath = L"C:\\Program Files\\My Tool\\Tool.exe";
  EXPECT_EQ(L"-x", GetPassedCommandline(L"C:\\Program Files\\My Tool\\Tool.exe -x", ownPath));
  EXPECT_EQ(L"-x", GetPassedCommandline(L"\"C:\\Program Files\\My Tool\\Tool.exe\" -x", ownPath));
}

TEST(GetPassedCommandline, HandlesTheLongestCommandLine) {
  const std::wstring params(32767 - 20, L'a');
  EXPECT_EQ(params, GetPassedCommandline(L"\"C:\\Apps\\Tool.exe\" " + params, kOwnPath));
}

TEST(StartsWithIgnoringCase, ComparesOnlyThePrefixLength) {
  EXPECT_TRUE(StartsWithIgnoringCase(L"abcdef", L"ABC"));
  EXPECT_TRUE(StartsWithIgnoringCase(L"abc", L"abc"));
  EXPECT_FALSE(StartsWithIgnoringCase(L"ab", L"abc"));
  EXPECT_FALSE(StartsWithIgnoringCase(L"abd", L"abc"));
  // An embedded NUL in the text is compared like any other unit.
  EXPECT_FALSE(StartsWithIgnoringCase(std::wstring(L"a\0c", 3), L"abc"));
}

// An overflow ends the whole process, so those cases run in a process of
// their own (overflow_process_test.cpp); here, the results that fit.
TEST(CheckedArithmetic, ComputesWhatFits) {
  EXPECT_EQ(7u, CheckedAdd(3, 4));
  EXPECT_EQ(SIZE_MAX, CheckedAdd(SIZE_MAX - 1, 1));
  EXPECT_EQ(SIZE_MAX, CheckedAdd(0, SIZE_MAX));
  EXPECT_EQ(INT_MAX, CheckedToInt(static_cast<std::size_t>(INT_MAX)));
  EXPECT_EQ(0, CheckedToInt(0));
}

}  // namespace
