#include "renamed_target.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "extended_path.h"
#include "launch_path.h"
#include "path_split.h"
#include "recorded_short_path.h"

namespace {

// Answers every attribute query with "not found" and remembers the paths asked.
class TMissingEverywhere final : public IFileProbe {
public:
  std::vector<std::wstring> Asked;
  TAttributeAnswer QueryAttributes(const std::wstring& path) override {
    Asked.push_back(path);
    return {false, 0, ERROR_FILE_NOT_FOUND};
  }
  TFindAnswer FindEntry(const std::wstring&) override { return {}; }
  TOpenAnswer OpenForReading(const std::wstring&) override { return {}; }
};

// A stand-in for GetLongPathNameW: answers its calls in turn with what the
// test sets (none once they run out) and remembers the paths asked.
class TRecordedLongPath final : public ILongPathLookup {
public:
  std::vector<std::optional<std::wstring>> Answers;
  std::vector<std::wstring> Asked;
  std::optional<std::wstring> LongPath(const std::wstring& path) override {
    Asked.push_back(path);
    return Asked.size() <= Answers.size() ? Answers[Asked.size() - 1] : std::nullopt;
  }
};

TEST(SplitPath, Table) {
  struct Case {
    const char* name;
    std::wstring path, dir, file;
  };
  const Case cases[] = {
      {"full path", L"C:\\Apps\\Tool.exe", L"C:\\Apps\\", L"Tool.exe"},
      {"drive only", L"C:Tool.exe", L"C:", L"Tool.exe"},
      {"no separator", L"Tool.exe", L"", L"Tool.exe"},
      {"empty", L"", L"", L""},
      {"forward slash is ordinary", L"C:\\a/b/Tool.exe", L"C:\\", L"a/b/Tool.exe"},
      {"trailing backslash", L"C:\\Apps\\", L"C:\\Apps\\", L""},
      {"UNC", L"\\\\server\\share\\Tool.exe", L"\\\\server\\share\\", L"Tool.exe"},
      {"long-path prefix", L"\\\\?\\C:\\Apps\\Tool.exe", L"\\\\?\\C:\\Apps\\", L"Tool.exe"},
      {"colon after backslash wins", L"C:\\dir\\file:stream", L"C:\\dir\\file:", L"stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPathParts parts = SplitPath(c.path);
    EXPECT_EQ(c.dir, parts.Directory);
    EXPECT_EQ(c.file, parts.FileName);
  }
}

TEST(GetRenamedTarget, NamesAndPaths) {
  struct Case {
    const char* name;
    std::wstring own, fileName, fullPath;
    std::wstring asked;  // the path the existence test is given
  };
  const std::wstring x = L"\\\\?\\";
  const Case cases[] = {
      {"plain", L"C:\\Apps\\Tool.exe", L"Tool-Renamed.exe", L"C:\\Apps\\Tool-Renamed.exe",
       x + L"C:\\Apps\\Tool-Renamed.exe"},
      {"only the last dot counts", L"C:\\Apps\\my.tool.exe", L"my.tool-Renamed.exe", L"C:\\Apps\\my.tool-Renamed.exe",
       x + L"C:\\Apps\\my.tool-Renamed.exe"},
      {"no extension", L"C:\\Apps\\Tool", L"Tool-Renamed", L"C:\\Apps\\Tool-Renamed", x + L"C:\\Apps\\Tool-Renamed"},
      {"only a dot at the front", L"C:\\Apps\\.exe", L"-Renamed.exe", L"C:\\Apps\\-Renamed.exe",
       x + L"C:\\Apps\\-Renamed.exe"},
      {"trailing dot", L"C:\\Apps\\Tool.", L"Tool-Renamed.", L"C:\\Apps\\Tool-Renamed.",
       x + L"C:\\Apps\\Tool-Renamed."},
      {"case carried over", L"C:\\Apps\\tOoL.ExE", L"tOoL-Renamed.ExE", L"C:\\Apps\\tOoL-Renamed.ExE",
       x + L"C:\\Apps\\tOoL-Renamed.ExE"},
      {"started as the renamed one", L"C:\\Apps\\Tool-Renamed.exe", L"Tool-Renamed-Renamed.exe",
       L"C:\\Apps\\Tool-Renamed-Renamed.exe", x + L"C:\\Apps\\Tool-Renamed-Renamed.exe"},
      {"dot in the folder only", L"C:\\my.apps\\Tool", L"Tool-Renamed", L"C:\\my.apps\\Tool-Renamed",
       x + L"C:\\my.apps\\Tool-Renamed"},
      {"own path in \\\\?\\ form keeps it", L"\\\\?\\C:\\abc.\\Tool.exe", L"Tool-Renamed.exe",
       L"\\\\?\\C:\\abc.\\Tool-Renamed.exe", L"\\\\?\\C:\\abc.\\Tool-Renamed.exe"},
      {"UNC", L"\\\\server\\share\\Tool.exe", L"Tool-Renamed.exe", L"\\\\server\\share\\Tool-Renamed.exe",
       L"\\\\?\\UNC\\server\\share\\Tool-Renamed.exe"},
      {"no directory becomes a lone backslash", L"Tool.exe", L"Tool-Renamed.exe", L"\\Tool-Renamed.exe",
       L"\\Tool-Renamed.exe"},
      {"drive-relative keeps its colon", L"C:Tool.exe", L"Tool-Renamed.exe", L"C:\\Tool-Renamed.exe",
       x + L"C:\\Tool-Renamed.exe"},
      {"forward slash belongs to the name", L"C:\\a/b.c/Tool", L"a/b-Renamed.c/Tool", L"C:\\a/b-Renamed.c/Tool",
       x + L"C:\\a/b-Renamed.c/Tool"},
      {"non-ASCII", L"C:\\\x00C4pps\\\x0416.exe", L"\x0416-Renamed.exe", L"C:\\\x00C4pps\\\x0416-Renamed.exe",
       x + L"C:\\\x00C4pps\\\x0416-Renamed.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMissingEverywhere probe;
    const TRenamedTarget target = GetRenamedTarget(c.own, probe);
    EXPECT_EQ(c.fileName, target.FileName);
    EXPECT_EQ(c.fullPath, target.FullPath);
    EXPECT_FALSE(target.Exists);
    // Exactly one existence test, on the full path.
    ASSERT_EQ(1u, probe.Asked.size());
    EXPECT_EQ(c.asked, probe.Asked[0]);
  }
}

// Started by its short (8.3) form, the program is told that form as its own
// path; the target is named from the long one.
TEST(GetRenamedTarget, ShortOwnPath_LongNameSeam) {
  struct Case {
    const char* name;
    std::wstring own;
    std::vector<std::optional<std::wstring>> answers;  // the lookup's, call by call
    std::wstring fileName, fullPath;
    std::vector<std::wstring> asked;  // of the lookup
  };
  const std::wstring x = L"\\\\?\\";
  const std::wstring d = L"\\\\.\\";
  const std::wstring pf = L"C:\\Program Files (x86)\\";
  std::wstring deep = L"C:\\";
  while (deep.size() < 300) deep += L"a-rather-long-folder-name\\";
  std::wstring deepShort = L"C:\\";
  while (deepShort.size() < 260) deepShort += L"AAAAAA~1\\";
  const Case cases[] = {
      {"a short file name",
       L"C:\\Apps\\MYTOOL~1.EXE",
       {L"C:\\Apps\\MyTool.exe"},
       L"MyTool-Renamed.exe",
       L"C:\\Apps\\MyTool-Renamed.exe",
       {L"C:\\Apps\\MYTOOL~1.EXE"}},
      {"a short folder name",
       L"C:\\PROGRA~2\\Tool.exe",
       {pf + L"Tool.exe"},
       L"Tool-Renamed.exe",
       pf + L"Tool-Renamed.exe",
       {L"C:\\PROGRA~2\\Tool.exe"}},
      {"both at once",
       L"C:\\PROGRA~2\\MYTOOL~1\\MYTOOL~1.EXE",
       {pf + L"MyTool\\MyTool.exe"},
       L"MyTool-Renamed.exe",
       pf + L"MyTool\\MyTool-Renamed.exe",
       {L"C:\\PROGRA~2\\MYTOOL~1\\MYTOOL~1.EXE"}},
      {"the lookup fails: the path as reported, after a second try in \\\\?\\ form",
       L"C:\\PROGRA~2\\MYTOOL~1.EXE",
       {},
       L"MYTOOL~1-Renamed.EXE",
       L"C:\\PROGRA~2\\MYTOOL~1-Renamed.EXE",
       {L"C:\\PROGRA~2\\MYTOOL~1.EXE", x + L"C:\\PROGRA~2\\MYTOOL~1.EXE"}},
      {"the lookup answers nothing: the path as reported",
       L"C:\\Apps\\MYTOOL~1.EXE",
       {L"", L""},
       L"MYTOOL~1-Renamed.EXE",
       L"C:\\Apps\\MYTOOL~1-Renamed.EXE",
       {L"C:\\Apps\\MYTOOL~1.EXE", x + L"C:\\Apps\\MYTOOL~1.EXE"}},
      {"a name that is 8.3 already",
       L"C:\\Apps\\TOOL.EXE",
       {L"C:\\Apps\\TOOL.EXE"},
       L"TOOL-Renamed.EXE",
       L"C:\\Apps\\TOOL-Renamed.EXE",
       {L"C:\\Apps\\TOOL.EXE"}},
      {"a long form that differs only in letter case: the case as written",
       L"C:\\APPS\\TOOL.EXE",
       {L"C:\\Apps\\Tool.exe"},
       L"TOOL-Renamed.EXE",
       L"C:\\APPS\\TOOL-Renamed.EXE",
       {L"C:\\APPS\\TOOL.EXE"}},
      {"a tilde in a long name",
       L"C:\\Apps\\my~tool.exe",
       {L"C:\\Apps\\my~tool.exe"},
       L"my~tool-Renamed.exe",
       L"C:\\Apps\\my~tool-Renamed.exe",
       {L"C:\\Apps\\my~tool.exe"}},
      {"a long form beyond the plain call: from the \\\\?\\ form, without the prefix",
       L"C:\\PROGRA~2\\T.EXE",
       {std::nullopt, x + deep + L"Tool.exe"},
       L"Tool-Renamed.exe",
       deep + L"Tool-Renamed.exe",
       {L"C:\\PROGRA~2\\T.EXE", x + L"C:\\PROGRA~2\\T.EXE"}},
      {"a short own path too long for the plain call: asked in \\\\?\\ form only",
       deepShort + L"T.EXE",
       {x + deep + L"Tool.exe"},
       L"Tool-Renamed.exe",
       deep + L"Tool-Renamed.exe",
       {x + deepShort + L"T.EXE"}},
      {"a short UNC path",
       L"\\\\server\\share\\MYTOOL~1.EXE",
       {L"\\\\server\\share\\MyTool.exe"},
       L"MyTool-Renamed.exe",
       L"\\\\server\\share\\MyTool-Renamed.exe",
       {L"\\\\server\\share\\MYTOOL~1.EXE"}},
      {"a short UNC path, the plain call fails: from the \\\\?\\UNC form, without the prefix",
       L"\\\\server\\share\\MYTOOL~1.EXE",
       {std::nullopt, L"\\\\?\\UNC\\server\\share\\MyTool.exe"},
       L"MyTool-Renamed.exe",
       L"\\\\server\\share\\MyTool-Renamed.exe",
       {L"\\\\server\\share\\MYTOOL~1.EXE", L"\\\\?\\UNC\\server\\share\\MYTOOL~1.EXE"}},
      {"a long folder name ending in a dot, own path plain: the long form",
       L"C:\\ABC~1\\T.EXE",
       {L"C:\\abc.\\Tool.exe"},
       L"Tool-Renamed.exe",
       L"C:\\abc.\\Tool-Renamed.exe",
       {L"C:\\ABC~1\\T.EXE"}},
      {"a short own path in \\\\?\\ form: asked once in that form, kept in it",
       x + L"C:\\PROGRA~2\\MYTOOL~1.EXE",
       {x + pf + L"MyTool.exe"},
       L"MyTool-Renamed.exe",
       x + pf + L"MyTool-Renamed.exe",
       {x + L"C:\\PROGRA~2\\MYTOOL~1.EXE"}},
      {"a short own path in \\\\?\\ form, the lookup fails: as reported, asked once",
       x + L"C:\\PROGRA~2\\MYTOOL~1.EXE",
       {},
       L"MYTOOL~1-Renamed.EXE",
       x + L"C:\\PROGRA~2\\MYTOOL~1-Renamed.EXE",
       {x + L"C:\\PROGRA~2\\MYTOOL~1.EXE"}},
      {"a long folder name ending in a dot, own path in \\\\?\\ form: the long form, exact in it",
       x + L"C:\\ABC~1\\T.EXE",
       {x + L"C:\\abc.\\Tool.exe"},
       L"Tool-Renamed.exe",
       x + L"C:\\abc.\\Tool-Renamed.exe",
       {x + L"C:\\ABC~1\\T.EXE"}},
      {"a short own path in \\\\.\\ form: the long form in it",
       d + L"C:\\PROGRA~2\\MYTOOL~1.EXE",
       {d + pf + L"MyTool.exe"},
       L"MyTool-Renamed.exe",
       d + pf + L"MyTool-Renamed.exe",
       {d + L"C:\\PROGRA~2\\MYTOOL~1.EXE"}},
      {"a long folder name ending in a dot, own path in \\\\.\\ form, which would trim it: as reported",
       d + L"C:\\ABC~1\\T.EXE",
       {d + L"C:\\abc.\\Tool.exe"},
       L"T-Renamed.EXE",
       d + L"C:\\ABC~1\\T-Renamed.EXE",
       {d + L"C:\\ABC~1\\T.EXE"}},
      {"a device name as the long name, own path in \\\\.\\ form, which reads it as a file's: the long form",
       d + L"C:\\A\\CONX~1.EXE",
       {d + L"C:\\A\\CON.x.exe"},
       L"CON.x-Renamed.exe",
       d + L"C:\\A\\CON.x-Renamed.exe",
       {d + L"C:\\A\\CONX~1.EXE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMissingEverywhere probe;
    TRecordedLongPath lookup;
    lookup.Answers = c.answers;
    const TRenamedTarget target = GetRenamedTarget(c.own, probe, lookup);
    EXPECT_EQ(c.fileName, target.FileName);
    EXPECT_EQ(c.fullPath, target.FullPath);
    EXPECT_EQ(c.asked, lookup.Asked);
    ASSERT_EQ(1u, probe.Asked.size());
    EXPECT_EQ(ExtendedPath(c.fullPath), probe.Asked[0]);
  }
}

// What the shell is then given for a short own path: the long target in the
// form the shell takes, or its short form where that is exact and the plain
// form is not.
TEST(GetRenamedTarget, ShortOwnPathToLaunchPath_LongNameSeam) {
  const std::wstring x = L"\\\\?\\";
  struct Case {
    const char* name;
    std::wstring own, longForm;
    std::optional<std::wstring> shortAnswer;
    std::wstring launched;
    std::vector<std::wstring> shortAsked;
  };
  const Case cases[] = {
      {"plain",
       L"C:\\PROGRA~2\\MYTOOL~1.EXE",
       L"C:\\Program Files\\MyTool.exe",
       std::nullopt,
       L"C:\\Program Files\\MyTool-Renamed.exe",
       {}},
      {"\\\\?\\ form: the plain form",
       x + L"C:\\PROGRA~2\\MYTOOL~1.EXE",
       x + L"C:\\Program Files\\MyTool.exe",
       std::nullopt,
       L"C:\\Program Files\\MyTool-Renamed.exe",
       {}},
      {"\\\\?\\ form through a folder ending in a dot: the target's short form",
       x + L"C:\\ABC~1\\T.EXE",
       x + L"C:\\abc.\\Tool.exe",
       x + L"C:\\ABC~1\\TOOL-R~1.EXE",
       L"C:\\ABC~1\\TOOL-R~1.EXE",
       {x + L"C:\\abc.\\Tool-Renamed.exe"}},
      {"plain through a folder ending in a dot: the target's short form, asked in \\\\?\\ form",
       L"C:\\ABC~1\\T.EXE",
       L"C:\\abc.\\Tool.exe",
       x + L"C:\\ABC~1\\TOOL-R~1.EXE",
       L"C:\\ABC~1\\TOOL-R~1.EXE",
       {x + L"C:\\abc.\\Tool-Renamed.exe"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMissingEverywhere probe;
    TRecordedLongPath longLookup;
    longLookup.Answers = {c.longForm};
    const TRenamedTarget target = GetRenamedTarget(c.own, probe, longLookup);
    TRecordedShortPath shortLookup;
    shortLookup.Answer = c.shortAnswer;
    EXPECT_EQ(c.launched, LaunchPath(target.FullPath, shortLookup));
    EXPECT_EQ(c.shortAsked, shortLookup.Asked);
  }
}

TEST(GetRenamedTarget, OwnPathLongerThanMaxPathIsUsedWhole) {
  std::wstring dir = L"C:\\";
  while (dir.size() < 400) dir += L"a-rather-long-folder-name\\";
  TMissingEverywhere probe;
  const TRenamedTarget target = GetRenamedTarget(dir + L"Tool.exe", probe);
  EXPECT_EQ(dir + L"Tool-Renamed.exe", target.FullPath);
}

}  // namespace
