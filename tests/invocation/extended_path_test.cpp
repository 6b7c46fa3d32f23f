#include "extended_path.h"

#include <gtest/gtest.h>

#include <string>

#include "extended_length_path.h"
#include "long_path_cases.h"

namespace {

const std::wstring kPrefix = L"\\\\?\\";

TEST(ExtendedLengthPath, Table) {
  const std::wstring drive259 = DrivePathOfLength(259), drive260 = DrivePathOfLength(260);
  const std::wstring unc259 = UncPathOfLength(259), unc260 = UncPathOfLength(260);
  const std::wstring prefixed = kPrefix + DrivePathOfLength(300);
  const std::wstring prefixedUnc = kPrefix + L"UNC" + UncPathOfLength(300).substr(1);
  const std::wstring device = PathOfLength(L"\\\\.\\C:\\", 300, L"\\x");
  struct Case {
    const char* name;
    std::wstring in, want;
  };
  const Case cases[] = {
      {"empty", L"", L""},
      {"short drive path", L"C:\\Apps\\Tool-Renamed.exe", L"C:\\Apps\\Tool-Renamed.exe"},
      {"drive path of 259 units is left", drive259, drive259},
      {"drive path of 260 units gets the prefix", drive260, kPrefix + drive260},
      {"lower-case drive letter", L"d" + drive260.substr(1), kPrefix + L"d" + drive260.substr(1)},
      {"UNC path of 259 units is left", unc259, unc259},
      {"UNC path of 260 units becomes \\\\?\\UNC", unc260, L"\\\\?\\UNC\\" + unc260.substr(2)},
      {"already prefixed is not prefixed again", prefixed, prefixed},
      {"already prefixed UNC", prefixedUnc, prefixedUnc},
      {"device namespace is left", device, device},
      {"root-relative cannot carry the prefix", PathOfLength(L"\\", 300, L"\\x.exe"),
       PathOfLength(L"\\", 300, L"\\x.exe")},
      {"drive-relative cannot carry the prefix", PathOfLength(L"C:", 300, L"\\x.exe"),
       PathOfLength(L"C:", 300, L"\\x.exe")},
      {"relative cannot carry the prefix", PathOfLength(L"a\\", 300, L"\\x.exe"),
       PathOfLength(L"a\\", 300, L"\\x.exe")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, ExtendedLengthPath(c.in));
  }
}

TEST(ExtendedPath, PrefixesFullPathsOfEveryLength) {
  const std::wstring drive259 = DrivePathOfLength(259), unc259 = UncPathOfLength(259);
  const std::wstring drive300 = DrivePathOfLength(300);
  const std::wstring prefixed = kPrefix + L"C:\\Apps\\Tool-Renamed.exe";
  struct Case {
    const char* name;
    std::wstring in, want;
  };
  const Case cases[] = {
      {"empty", L"", L""},
      {"short drive path", L"C:\\Apps\\Tool-Renamed.exe", kPrefix + L"C:\\Apps\\Tool-Renamed.exe"},
      {"name with a trailing dot", L"C:\\abc.\\Tool-Renamed.exe", kPrefix + L"C:\\abc.\\Tool-Renamed.exe"},
      {"drive root", L"C:\\", kPrefix + L"C:\\"},
      {"drive path of 259 units", drive259, kPrefix + drive259},
      {"drive path of 300 units", drive300, kPrefix + drive300},
      {"short UNC path", L"\\\\server\\share\\Tool-Renamed.exe", L"\\\\?\\UNC\\server\\share\\Tool-Renamed.exe"},
      {"UNC path of 259 units", unc259, L"\\\\?\\UNC\\" + unc259.substr(2)},
      {"already prefixed", prefixed, prefixed},
      {"device namespace", L"\\\\.\\C:\\x", L"\\\\.\\C:\\x"},
      {"root-relative", L"\\Tool-Renamed.exe", L"\\Tool-Renamed.exe"},
      {"drive-relative", L"C:Tool-Renamed.exe", L"C:Tool-Renamed.exe"},
      {"relative", L"Apps\\Tool-Renamed.exe", L"Apps\\Tool-Renamed.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, ExtendedPath(c.in));
  }
}

TEST(WithoutExtendedPrefix, Table) {
  struct Case {
    const char* name;
    std::wstring in, want;
  };
  const Case cases[] = {
      {"drive", L"\\\\?\\C:\\PROGRA~1\\TOOL-R~1.EXE", L"C:\\PROGRA~1\\TOOL-R~1.EXE"},
      {"UNC", L"\\\\?\\UNC\\server\\share\\TOOL-R~1.EXE", L"\\\\server\\share\\TOOL-R~1.EXE"},
      {"UNC in lower case", L"\\\\?\\unc\\srv\\share\\Tool.exe", L"\\\\srv\\share\\Tool.exe"},
      {"UNC in mixed case", L"\\\\?\\uNc\\srv\\share\\Tool.exe", L"\\\\srv\\share\\Tool.exe"},
      {"lower-case drive letter", L"\\\\?\\c:\\Apps\\Tool.exe", L"c:\\Apps\\Tool.exe"},
      {"a name that only begins with UNC", L"\\\\?\\UNCX\\srv\\x", L"\\\\?\\UNCX\\srv\\x"},
      {"UNC without its backslash", L"\\\\?\\unc", L"\\\\?\\unc"},
      {"forward slashes are no prefix", L"//?/UNC/srv/share/Tool.exe", L"//?/UNC/srv/share/Tool.exe"},
      {"no prefix", L"C:\\Apps\\Tool.exe", L"C:\\Apps\\Tool.exe"},
      {"plain UNC", L"\\\\server\\share\\x", L"\\\\server\\share\\x"},
      {"volume name has no plain form", L"\\\\?\\Volume{0}\\x.exe", L"\\\\?\\Volume{0}\\x.exe"},
      {"prefix alone", L"\\\\?\\", L"\\\\?\\"},
      {"empty", L"", L""},
      {"\\\\.\\ before a drive", L"\\\\.\\C:\\A\\T-Renamed.exe", L"C:\\A\\T-Renamed.exe"},
      {"\\\\.\\ before a lower-case drive", L"\\\\.\\d:\\x", L"d:\\x"},
      {"\\\\.\\UNC", L"\\\\.\\UNC\\srv\\share\\x", L"\\\\srv\\share\\x"},
      {"\\\\.\\unc in lower case", L"\\\\.\\unc\\srv\\share\\x", L"\\\\srv\\share\\x"},
      {"\\\\.\\uNc in mixed case", L"\\\\.\\uNc\\srv\\share\\x", L"\\\\srv\\share\\x"},
      {"\\\\.\\ volume name has no plain form", L"\\\\.\\Volume{0}\\x.exe", L"\\\\.\\Volume{0}\\x.exe"},
      {"\\\\.\\ disk has no plain form", L"\\\\.\\PhysicalDrive0", L"\\\\.\\PhysicalDrive0"},
      {"\\\\.\\ pipe has no plain form", L"\\\\.\\pipe\\x", L"\\\\.\\pipe\\x"},
      {"\\\\.\\ device has no plain form", L"\\\\.\\CON", L"\\\\.\\CON"},
      {"\\\\.\\ drive without its backslash", L"\\\\.\\C:", L"\\\\.\\C:"},
      {"\\\\.\\ prefix alone", L"\\\\.\\", L"\\\\.\\"},
      {"a device path written with slashes is passed through as it is", L"//./C:/x", L"//./C:/x"},
      {"UNC naming no server", L"\\\\?\\UNC\\", L"\\\\?\\UNC\\"},
      {"UNC before another namespace", L"\\\\?\\UNC\\.\\C:\\x", L"\\\\?\\UNC\\.\\C:\\x"},
      {"UNC before the \\\\?\\ namespace", L"\\\\.\\UNC\\?\\C:\\x", L"\\\\.\\UNC\\?\\C:\\x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, WithoutExtendedPrefix(c.in));
  }
}

// What Win32 normalisation does to the plain form's names: the last one
// loses all its trailing dots and blanks, a folder's name a single trailing
// dot and nothing else.
TEST(PlainFormKeepsItsNames, Table) {
  struct Case {
    const char* name;
    std::wstring path;
    bool want;
  };
  const Case cases[] = {
      {"ordinary path", L"C:\\Apps\\Tool-Renamed.exe", true},
      {"dots inside names", L"C:\\my.apps\\a.b.c", true},
      {"blanks inside names", L"C:\\Program Files\\My Tool.exe", true},
      {"blank at the start of a name", L"C:\\ Apps\\x", true},
      {"drive root", L"C:\\", true},
      {"UNC", L"\\\\server\\share\\x", true},
      {"empty", L"", true},
      {"folder ending in a blank keeps it", L"C:\\Apps\\Tool \\Tool-Renamed.exe", true},
      {"folder ending in blanks keeps them", L"C:\\Tool  \\x", true},
      {"folder ending in a dot and a blank keeps both", L"C:\\abc. \\x", true},
      {"UNC folder ending in a blank", L"\\\\server\\share\\Tool \\x", true},
      {"folder ending in a blank, then a backslash at the end", L"C:\\Tool \\", true},
      {"folder ending in a dot", L"C:\\abc.\\x", false},
      {"folder ending in a blank and a dot", L"C:\\abc .\\x", false},
      {"first folder", L"C:\\a.\\b\\c", false},
      {"folder ending in a dot, then a backslash at the end", L"C:\\abc.\\", false},
      {"current-folder step", L"C:\\Apps\\.\\x", false},
      {"parent-folder step", L"C:\\Apps\\..\\x", false},
      {"file name ending in a dot", L"C:\\Apps\\Tool.", false},
      {"file name ending in a blank", L"C:\\Apps\\Tool.exe ", false},
      {"file name ending in two dots", L"C:\\Apps\\Tool..", false},
      {"file name ending in a dot and a blank", L"C:\\Apps\\Tool. ", false},
      {"file name ending in a blank and a dot", L"C:\\Apps\\Tool .", false},
      {"a lone dot", L"C:\\.", false},
      {"\\\\.\\ form is not a plain form", L"\\\\.\\C:\\A\\T-Renamed.exe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, PlainFormKeepsItsNames(c.path));
    // No device names here: normalisation alone decides.
    EXPECT_EQ(c.want, NormalisationKeepsItsNames(c.path));
  }
}

// Windows since Vista keeps a folder's trailing dots when there are two or
// more; Wine, as Windows did before, drops one of them, so real folders under
// Wine cannot show this.
TEST(PlainFormKeepsItsNames, SeamOnlyFolderWithSeveralTrailingDotsKeepsThemUnlikeUnderWine) {
  for (const std::wstring& path :
       {std::wstring(L"C:\\abc..\\x"), std::wstring(L"C:\\...\\x"), std::wstring(L"\\\\server\\share\\abc...\\x")}) {
    SCOPED_TRACE(testing::PrintToString(path));
    EXPECT_TRUE(PlainFormKeepsItsNames(path));
  }
}

// "Do not use the following reserved names for the name of a file: CON,
// PRN, AUX, NUL, COM1 ... COM9, COM\u00B9, COM\u00B2, COM\u00B3, LPT1 ... LPT9,
// LPT\u00B9, LPT\u00B2, and LPT\u00B3. Also avoid these names followed
// immediately by an extension; for example, NUL.txt and NUL.tar.gz are both
// equivalent to NUL." Such a file can exist, but only the prefixed or the
// short form reaches it. RtlIsDosDeviceName_U lists CONIN$ and CONOUT$ too.
TEST(PlainFormKeepsItsNames, ReservedDeviceNames) {
  struct Case {
    const char* name;
    std::wstring path;
    bool want;
  };
  const Case cases[] = {
      {"CON with an extension", L"C:\\A\\CON.x-Renamed.exe", false},
      {"com1 in lower case, two extensions", L"C:\\A\\com1.v2-Renamed.exe", false},
      {"AUX", L"C:\\A\\AUX.cfg-Renamed.exe", false},
      {"nul in lower case", L"C:\\A\\nul.txt", false},
      {"Prn in mixed case", L"C:\\A\\Prn.tar.gz", false},
      {"no extension", L"C:\\A\\NUL", false},
      {"LPT9", L"C:\\A\\LPT9.exe", false},
      {"COM0, listed by earlier revisions", L"C:\\A\\COM0.exe", false},
      {"LPT0, listed by earlier revisions", L"C:\\A\\lpt0.exe", false},
      {"superscript one", L"C:\\A\\COM\u00B9.x-Renamed.exe", false},
      {"superscript two", L"C:\\A\\lpt\u00B2.exe", false},
      {"superscript three", L"C:\\A\\Com\u00B3", false},
      {"blanks before the dot, refused as a precaution", L"C:\\A\\CON  .x-Renamed.exe", false},
      {"UNC", L"\\\\server\\share\\AUX.exe", false},
      {"CONSOLE is a name", L"C:\\A\\CONSOLE-Renamed.exe", true},
      {"CON1 is a name", L"C:\\A\\CON1-Renamed.exe", true},
      {"COM10 is a name", L"C:\\A\\COM10.exe", true},
      {"COM with a letter", L"C:\\A\\COMx.exe", true},
      {"COM alone", L"C:\\A\\COM.exe", true},
      {"COM with superscript four", L"C:\\A\\COM\u2074.exe", true},
      {"COM with a full-width digit", L"C:\\A\\COM\uFF11.exe", true},
      {"a name that ends in CON", L"C:\\A\\XCON.exe", true},
      {"a blank before the name", L"C:\\A\\ CON.exe", true},
      {"CON as the extension", L"C:\\A\\x.CON", true},
      {"CON as a folder", L"C:\\CON\\x.exe", true},
      {"CON-Renamed", L"C:\\A\\CON-Renamed.exe", true},
      {"CONIN$ with an extension", L"C:\\A\\CONIN$.x-Renamed.exe", false},
      {"conout$ in lower case", L"C:\\A\\conout$.exe", false},
      {"CONIN alone is a name", L"C:\\A\\CONIN.exe", true},
      {"CONOUT$1 is a name", L"C:\\A\\CONOUT$1.exe", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, PlainFormKeepsItsNames(c.path));
    EXPECT_TRUE(NormalisationKeepsItsNames(c.path)) << "a device name is no concern of normalisation";
  }
  // Nor does a device name make up for a name that normalisation trims.
  EXPECT_FALSE(NormalisationKeepsItsNames(L"C:\\A\\CON.x-Renamed. "));
  EXPECT_FALSE(NormalisationKeepsItsNames(L"C:\\abc.\\CON.x-Renamed.exe"));
}

// The device rule alone, as it applies to the plain form of a "\\.\" path,
// whose other names normalisation treats alike in both forms.
TEST(LastNameIsReservedDevice, Table) {
  struct Case {
    const char* name;
    std::wstring path;
    bool want;
  };
  const Case cases[] = {
      {"device name with an extension", L"C:\\Apps\\Tool.\\CON.x-Renamed.exe", true},
      {"device name alone", L"C:\\A\\nul", true},
      {"device name after a slash", L"C:\\A/aux.cfg", true},
      {"device name ending in a dot and a blank", L"C:\\A\\COM1. ", true},
      {"CONOUT$", L"\\\\server\\share\\CONOUT$.exe", true},
      {"ordinary name", L"C:\\Apps\\Tool.\\T-Renamed.exe", false},
      {"device name as a folder", L"C:\\CON\\x.exe", false},
      {"no last name", L"C:\\CON\\", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, LastNameIsReservedDevice(c.path));
  }
}

TEST(WithoutExtendedPrefix, UndoesExtendedLengthPath) {
  for (const std::wstring& path : {DrivePathOfLength(260), UncPathOfLength(260), DrivePathOfLength(400)}) {
    EXPECT_EQ(path, WithoutExtendedPrefix(ExtendedLengthPath(path)));
  }
}

}  // namespace
