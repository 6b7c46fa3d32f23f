#include "renamed_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "path_split.h"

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

TEST(GetRenamedTarget, OwnPathLongerThanMaxPathIsUsedWhole) {
  std::wstring dir = L"C:\\";
  while (dir.size() < 400) dir += L"a-rather-long-folder-name\\";
  TMissingEverywhere probe;
  const TRenamedTarget target = GetRenamedTarget(dir + L"Tool.exe", probe);
  EXPECT_EQ(dir + L"Tool-Renamed.exe", target.FullPath);
}

}  // namespace
