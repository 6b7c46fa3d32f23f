#include "launch_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "long_path_cases.h"
#include "recorded_short_path.h"

namespace {

TEST(LaunchPath_ShortNameSeam, Table) {
  const std::wstring drive259 = DrivePathOfLength(259), drive260 = DrivePathOfLength(260);
  const std::wstring drive267 = DrivePathOfLength(267);
  const std::wstring unc259 = UncPathOfLength(259), unc260 = UncPathOfLength(260);
  const std::wstring x = L"\\\\?\\";
  const std::wstring prefixedShort = x + L"C:\\Apps\\Tool-Renamed.exe";
  const std::wstring driveShort = L"C:\\Apps\\PPPPPP~1\\TOOL-R~1.EXE";
  const std::wstring uncShort = L"\\\\server\\share\\PPPPPP~1\\TOOL-R~1.EXE";
  const std::wstring tooLongShort = PathOfLength(L"C:\\", 260, L"\\TOOL-R~1.EXE");
  struct Case {
    const char* name;
    std::wstring fullPath;
    std::optional<std::wstring> answer;  // what the lookup returns
    std::wstring want;
    std::vector<std::wstring> asked;
  };
  const Case cases[] = {
      {"short path is handed on as it is", L"C:\\Apps\\Tool-Renamed.exe", L"C:\\X", L"C:\\Apps\\Tool-Renamed.exe", {}},
      {"259 units: unchanged, no lookup", drive259, L"C:\\X", drive259, {}},
      {"259-unit UNC path: unchanged, no lookup", unc259, L"\\\\s\\x", unc259, {}},
      {"\\\\?\\ form, plain form short: the plain form, no lookup",
       prefixedShort,
       L"C:\\X",
       L"C:\\Apps\\Tool-Renamed.exe",
       {}},
      {"\\\\?\\UNC form, plain form short: the plain form, no lookup",
       L"\\\\?\\UNC\\server\\share\\Tool-Renamed.exe",
       L"C:\\X",
       L"\\\\server\\share\\Tool-Renamed.exe",
       {}},
      {"\\\\?\\ form, plain form of 259 units: the plain form, no lookup", x + drive259, L"C:\\X", drive259, {}},
      {"\\\\?\\UNC form, plain form of 259 units: the plain form, no lookup",
       L"\\\\?\\UNC" + unc259.substr(1),
       L"C:\\X",
       unc259,
       {}},
      {"\\\\?\\ form, plain form of 260 units: short name", x + drive260, x + driveShort, driveShort, {x + drive260}},
      {"\\\\?\\UNC form, plain form of 260 units: short name",
       L"\\\\?\\UNC" + unc260.substr(1),
       L"\\\\?\\UNC" + uncShort.substr(1),
       uncShort,
       {L"\\\\?\\UNC" + unc260.substr(1)}},
      {"\\\\?\\ form, lookup fails: the plain form", x + drive260, std::nullopt, drive260, {x + drive260}},
      {"\\\\?\\ form, short form still too long: the plain form",
       x + drive267,
       x + tooLongShort,
       drive267,
       {x + drive267}},
      {"\\\\?\\ form through a folder ending in a dot: short name, though short",
       x + L"C:\\abc.\\Tool-Renamed.exe",
       x + L"C:\\ABC~1\\TOOL-R~1.EXE",
       L"C:\\ABC~1\\TOOL-R~1.EXE",
       {x + L"C:\\abc.\\Tool-Renamed.exe"}},
      {"\\\\?\\ form of a name ending in a blank: short name, though short",
       x + L"C:\\Apps\\Tool-Renamed.exe ",
       x + L"C:\\Apps\\TOOL-R~1.EXE",
       L"C:\\Apps\\TOOL-R~1.EXE",
       {x + L"C:\\Apps\\Tool-Renamed.exe "}},
      {"\\\\?\\UNC form through a folder ending in a dot: short name",
       L"\\\\?\\UNC\\server\\share\\abc.\\T.exe",
       L"\\\\?\\UNC\\server\\share\\ABC~1\\T.exe",
       L"\\\\server\\share\\ABC~1\\T.exe",
       {L"\\\\?\\UNC\\server\\share\\abc.\\T.exe"}},
      {"name ending in a dot, lookup fails: kept in \\\\?\\ form",
       x + L"C:\\abc.\\Tool-Renamed.exe",
       std::nullopt,
       x + L"C:\\abc.\\Tool-Renamed.exe",
       {x + L"C:\\abc.\\Tool-Renamed.exe"}},
      {"name ending in a dot, no short names on the volume: kept in \\\\?\\ form",
       x + L"C:\\abc.\\Tool-Renamed.exe",
       x + L"C:\\abc.\\Tool-Renamed.exe",
       x + L"C:\\abc.\\Tool-Renamed.exe",
       {x + L"C:\\abc.\\Tool-Renamed.exe"}},
      {"name ending in a dot at 260 units, lookup fails: kept in \\\\?\\ form",
       x + PathOfLength(L"C:\\abc.\\", 260, L"\\T.exe"),
       std::nullopt,
       x + PathOfLength(L"C:\\abc.\\", 260, L"\\T.exe"),
       {x + PathOfLength(L"C:\\abc.\\", 260, L"\\T.exe")}},
      {"plain form of a name ending in a dot: the \\\\?\\ form is looked up",
       L"C:\\Apps\\Tool-Renamed.",
       x + L"C:\\Apps\\TOOL-R~1",
       L"C:\\Apps\\TOOL-R~1",
       {x + L"C:\\Apps\\Tool-Renamed."}},
      {"folder ending in a blank, no short form: unchanged, no lookup",
       L"C:\\Apps\\Tool \\Tool-Renamed.exe",
       L"\\\\?\\C:\\Apps\\Tool \\Tool-Renamed.exe",
       L"C:\\Apps\\Tool \\Tool-Renamed.exe",
       {}},
      {"\\\\?\\ form through a folder ending in a blank: the plain form, no lookup",
       x + L"C:\\Apps\\Tool \\Tool-Renamed.exe",
       x + L"C:\\Apps\\Tool \\Tool-Renamed.exe",
       L"C:\\Apps\\Tool \\Tool-Renamed.exe",
       {}},
      {"plain form through a folder ending in a dot: short name",
       L"C:\\Apps\\abc.\\Tool-Renamed.exe",
       x + L"C:\\Apps\\ABC~1\\TOOL-R~1.EXE",
       L"C:\\Apps\\ABC~1\\TOOL-R~1.EXE",
       {x + L"C:\\Apps\\abc.\\Tool-Renamed.exe"}},
      {"\\\\?\\unc form in lower case: the plain form, no lookup",
       L"\\\\?\\unc\\srv\\share\\Tool.exe",
       L"C:\\X",
       L"\\\\srv\\share\\Tool.exe",
       {}},
      {"short form answered in \\\\?\\unc form",
       unc260,
       L"\\\\?\\unc" + uncShort.substr(1),
       uncShort,
       {L"\\\\?\\UNC" + unc260.substr(1)}},
      {"dot inside a name is kept",
       x + L"C:\\my.apps\\Tool-Renamed.exe",
       L"C:\\X",
       L"C:\\my.apps\\Tool-Renamed.exe",
       {}},
      {"volume name has no plain form: unchanged, no lookup",
       L"\\\\?\\Volume{0}\\Tool-Renamed.exe",
       L"C:\\X",
       L"\\\\?\\Volume{0}\\Tool-Renamed.exe",
       {}},
      {"260 units, short name available", drive260, L"\\\\?\\" + driveShort, driveShort, {L"\\\\?\\" + drive260}},
      {"267 units, short name available", drive267, L"\\\\?\\" + driveShort, driveShort, {L"\\\\?\\" + drive267}},
      {"260-unit UNC path, short name available",
       unc260,
       L"\\\\?\\UNC" + uncShort.substr(1),
       uncShort,
       {L"\\\\?\\UNC" + unc260.substr(1)}},
      {"volume without short names answers the path itself",
       drive260,
       L"\\\\?\\" + drive260,
       drive260,
       {L"\\\\?\\" + drive260}},
      {"lookup fails", drive260, std::nullopt, drive260, {L"\\\\?\\" + drive260}},
      {"lookup answers nothing", drive260, L"", drive260, {L"\\\\?\\" + drive260}},
      {"short form still 260 units or more", drive267, L"\\\\?\\" + tooLongShort, drive267, {L"\\\\?\\" + drive267}},
      {"\\\\.\\ form, no short form: the plain form, no lookup",
       L"\\\\.\\C:\\A\\T-Renamed.exe",
       std::nullopt,
       L"C:\\A\\T-Renamed.exe",
       {}},
      {"\\\\.\\UNC form: the plain form, no lookup",
       L"\\\\.\\unc\\server\\share\\T-Renamed.exe",
       std::nullopt,
       L"\\\\server\\share\\T-Renamed.exe",
       {}},
      {"\\\\.\\ form, plain form of 260 units: short name, asked in \\\\.\\ form",
       L"\\\\.\\" + drive260,
       x + driveShort,
       driveShort,
       {L"\\\\.\\" + drive260}},
      {"\\\\.\\ form through a folder ending in a dot, normalised alike: the plain form, no lookup",
       L"\\\\.\\C:\\Apps\\Tool.\\T-Renamed.exe",
       L"C:\\X",
       L"C:\\Apps\\Tool.\\T-Renamed.exe",
       {}},
      {"\\\\.\\ form of a name ending in a dot and a blank: the plain form, no lookup",
       L"\\\\.\\C:\\Apps\\T-Renamed.exe. ",
       L"C:\\X",
       L"C:\\Apps\\T-Renamed.exe. ",
       {}},
      {"\\\\.\\UNC form through a folder ending in a dot: the plain form, no lookup",
       L"\\\\.\\UNC\\server\\share\\abc.\\T.exe",
       L"C:\\X",
       L"\\\\server\\share\\abc.\\T.exe",
       {}},
      {"\\\\.\\ form through a folder ending in a dot, plain form of 260 units: asked in \\\\.\\ form",
       L"\\\\.\\" + PathOfLength(L"C:\\abc.\\", 260, L"\\T.exe"),
       std::nullopt,
       PathOfLength(L"C:\\abc.\\", 260, L"\\T.exe"),
       {L"\\\\.\\" + PathOfLength(L"C:\\abc.\\", 260, L"\\T.exe")}},
      {"reserved device name through a folder ending in a dot, \\\\.\\ form: short name, asked in \\\\.\\ form",
       L"\\\\.\\C:\\Apps\\Tool.\\CON.x-Renamed.exe",
       L"\\\\.\\C:\\Apps\\Tool\\CONX-R~1.EXE",
       L"C:\\Apps\\Tool\\CONX-R~1.EXE",
       {L"\\\\.\\C:\\Apps\\Tool.\\CON.x-Renamed.exe"}},
      {"reserved device name in \\\\.\\ form, lookup fails: the \\\\.\\ path, not a \\\\?\\ twin",
       L"\\\\.\\C:\\Apps\\Tool.\\CON.x-Renamed.exe",
       std::nullopt,
       L"\\\\.\\C:\\Apps\\Tool.\\CON.x-Renamed.exe",
       {L"\\\\.\\C:\\Apps\\Tool.\\CON.x-Renamed.exe"}},
      {"reserved device name in \\\\.\\ form, no short names on the volume: the \\\\.\\ path",
       L"\\\\.\\C:\\A\\CON.x-Renamed.exe",
       L"\\\\.\\C:\\A\\CON.x-Renamed.exe",
       L"\\\\.\\C:\\A\\CON.x-Renamed.exe",
       {L"\\\\.\\C:\\A\\CON.x-Renamed.exe"}},
      {"\\\\.\\ volume name has no plain form: unchanged, no lookup",
       L"\\\\.\\Volume{0}\\T-Renamed.exe",
       L"C:\\X",
       L"\\\\.\\Volume{0}\\T-Renamed.exe",
       {}},
      {"reserved device name: short name, though short",
       L"C:\\A\\CON.x-Renamed.exe",
       x + L"C:\\A\\CONX-R~1.EXE",
       L"C:\\A\\CONX-R~1.EXE",
       {x + L"C:\\A\\CON.x-Renamed.exe"}},
      {"reserved device name in \\\\?\\ form: short name",
       x + L"C:\\A\\com1.v2-Renamed.exe",
       x + L"C:\\A\\COM1V2~1.EXE",
       L"C:\\A\\COM1V2~1.EXE",
       {x + L"C:\\A\\com1.v2-Renamed.exe"}},
      {"reserved device name in \\\\.\\ form: short name, asked in \\\\.\\ form",
       L"\\\\.\\C:\\A\\AUX.cfg-Renamed.exe",
       x + L"C:\\A\\AUXCFG~1.EXE",
       L"C:\\A\\AUXCFG~1.EXE",
       {L"\\\\.\\C:\\A\\AUX.cfg-Renamed.exe"}},
      {"CONOUT$ with an extension: short name, though short",
       L"C:\\A\\CONOUT$.x-Renamed.exe",
       x + L"C:\\A\\CONOUT~1.EXE",
       L"C:\\A\\CONOUT~1.EXE",
       {x + L"C:\\A\\CONOUT$.x-Renamed.exe"}},
      // Windows 11 reads such a plain path as the file; the shell takes no "\\?\" path.
      {"reserved device name, lookup fails: the plain form",
       L"C:\\A\\CON.x-Renamed.exe",
       std::nullopt,
       L"C:\\A\\CON.x-Renamed.exe",
       {x + L"C:\\A\\CON.x-Renamed.exe"}},
      {"reserved device name, no short names on the volume: the plain form",
       L"C:\\A\\CON.x-Renamed.exe",
       x + L"C:\\A\\CON.x-Renamed.exe",
       L"C:\\A\\CON.x-Renamed.exe",
       {x + L"C:\\A\\CON.x-Renamed.exe"}},
      {"reserved device name in \\\\?\\ form, lookup fails: the plain form",
       x + L"C:\\A\\nul.txt-Renamed.exe",
       std::nullopt,
       L"C:\\A\\nul.txt-Renamed.exe",
       {x + L"C:\\A\\nul.txt-Renamed.exe"}},
      {"reserved device name in \\\\?\\UNC form, short form unusable: the plain form",
       L"\\\\?\\UNC\\server\\share\\LPT1.x-Renamed.exe",
       L"\\\\?\\Volume{0}\\LPT1X-~1.EXE",
       L"\\\\server\\share\\LPT1.x-Renamed.exe",
       {L"\\\\?\\UNC\\server\\share\\LPT1.x-Renamed.exe"}},
      {"reserved device name through a folder ending in a dot, lookup fails: kept in \\\\?\\ form",
       x + L"C:\\abc.\\CON.x-Renamed.exe",
       std::nullopt,
       x + L"C:\\abc.\\CON.x-Renamed.exe",
       {x + L"C:\\abc.\\CON.x-Renamed.exe"}},
      {"reserved device name ending in a dot, lookup fails: kept in \\\\?\\ form",
       x + L"C:\\A\\CON.x-Renamed.",
       std::nullopt,
       x + L"C:\\A\\CON.x-Renamed.",
       {x + L"C:\\A\\CON.x-Renamed."}},
      {"reserved device name at 260 units, lookup fails: kept in \\\\?\\ form",
       PathOfLength(L"C:\\", 260, L"\\CON.x-Renamed.exe"),
       std::nullopt,
       x + PathOfLength(L"C:\\", 260, L"\\CON.x-Renamed.exe"),
       {x + PathOfLength(L"C:\\", 260, L"\\CON.x-Renamed.exe")}},
      {"a name that only begins like a device: the plain form, no lookup",
       L"C:\\A\\CONSOLE-Renamed.exe",
       L"C:\\X",
       L"C:\\A\\CONSOLE-Renamed.exe",
       {}},
      {"short form answered in \\\\.\\ form of a volume: the plain form",
       drive260,
       L"\\\\.\\Volume{0}\\TOOL-R~1.EXE",
       drive260,
       {x + drive260}},
      {"short form with no plain equivalent",
       drive260,
       L"\\\\?\\Volume{0}\\TOOL-R~1.EXE",
       drive260,
       {L"\\\\?\\" + drive260}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordedShortPath lookup;
    lookup.Answer = c.answer;
    EXPECT_EQ(c.want, LaunchPath(c.fullPath, lookup));
    EXPECT_EQ(c.asked, lookup.Asked);
  }
}

// Where only a device name in the last name keeps the plain form back and
// there is no short form, the plain form goes only where this Windows reads
// it as the file, as Windows 11 does; Windows 10 and earlier would open the
// device. How Windows reads it is asked only then.
TEST(LaunchPath_ShortNameSeam, DeviceNameGoesOnPlainOnlyWhereReadAsTheFile) {
  const std::wstring x = L"\\\\?\\";
  const std::wstring con = L"C:\\A\\CON.x-Renamed.exe";
  const std::wstring lpt = L"\\\\server\\share\\LPT1.x-Renamed.exe";
  struct Case {
    const char* name;
    std::wstring fullPath;
    std::optional<std::wstring> answer;  // the short form's
    bool deviceNamesAreFiles;            // as Windows 11 reads them
    std::wstring want;
    std::vector<std::wstring> readAsked;
  };
  const Case cases[] = {
      {"read as the file, no short form: the plain form", con, std::nullopt, true, con, {con}},
      {"read as the device, no short form: the \\\\?\\ form", con, std::nullopt, false, x + con, {con}},
      {"read as the device, no short names on the volume: the \\\\?\\ form", con, x + con, false, x + con, {con}},
      {"read as the device, \\\\?\\UNC form, short form unusable: as it was",
       L"\\\\?\\UNC\\server\\share\\LPT1.x-Renamed.exe",
       L"\\\\?\\Volume{0}\\LPT1X-~1.EXE",
       false,
       L"\\\\?\\UNC\\server\\share\\LPT1.x-Renamed.exe",
       {lpt}},
      {"a short form: taken, nothing read", con, x + L"C:\\A\\CONX-R~1.EXE", false, L"C:\\A\\CONX-R~1.EXE", {}},
      {"a folder ending in a dot as well: the \\\\?\\ form, nothing read",
       x + L"C:\\abc.\\CON.x-Renamed.exe",
       std::nullopt,
       true,
       x + L"C:\\abc.\\CON.x-Renamed.exe",
       {}},
      {"\\\\.\\ form: as it was, nothing read", L"\\\\.\\" + con, std::nullopt, true, L"\\\\.\\" + con, {}},
      {"no device name: the plain form, nothing read",
       L"C:\\A\\Tool-Renamed.exe",
       std::nullopt,
       false,
       L"C:\\A\\Tool-Renamed.exe",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordedShortPath lookup;
    lookup.Answer = c.answer;
    lookup.DeviceNamesAreFiles = c.deviceNamesAreFiles;
    EXPECT_EQ(c.want, LaunchPath(c.fullPath, lookup));
    EXPECT_EQ(c.readAsked, lookup.ReadAsked);
  }
}

// The system's reading: an ordinary path names its file, a bare device name
// the device on every Windows.
TEST(LaunchPath, SystemReadsAPlainPathAsTheFileOrTheDevice) {
  TSystemShortPathLookup system;
  EXPECT_TRUE(system.ReadsAsTheFile(L"C:\\Apps\\Tool-Renamed.exe"));
  EXPECT_TRUE(system.ReadsAsTheFile(L"\\\\server\\share\\Tool-Renamed.exe"));
  EXPECT_FALSE(system.ReadsAsTheFile(L"NUL"));
  EXPECT_FALSE(system.ReadsAsTheFile(L"COM1"));
}

// Windows since Vista keeps a folder's trailing dots when there are two or
// more, so such a path goes on as it is; Wine would drop a dot and open the
// twin, so only the seam shows this.
TEST(LaunchPath_ShortNameSeam, SeamOnlyFolderWithSeveralTrailingDotsGoesOnPlainUnlikeUnderWine) {
  const std::wstring x = L"\\\\?\\";
  for (const std::wstring& plain :
       {std::wstring(L"C:\\Apps\\abc..\\Tool-Renamed.exe"), std::wstring(L"C:\\Apps\\...\\Tool-Renamed.exe")}) {
    SCOPED_TRACE(testing::PrintToString(plain));
    TRecordedShortPath lookup;
    lookup.Answer = L"C:\\X";
    EXPECT_EQ(plain, LaunchPath(x + plain, lookup));
    EXPECT_TRUE(lookup.Asked.empty());
  }
}

}  // namespace
