// Real files and folders whose names end in a dot or a blank: how the
// existence test judges them and which path the shell is handed for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extended_path.h"
#include "launch_path.h"
#include "made_entries_test_base.h"
#include "renamed_target.h"
#include "unique_handle.h"

namespace {

// Normalisation trims the plain form's last name of its trailing dots and
// blanks, and a folder's name of a single trailing dot, so such names are
// reached only through the "\\?\" form: the plain form names the twin
// without them. A folder's trailing blank it keeps, as Wine does too, so the
// plain form of "Tool \" names that folder. Wine parts from Windows only
// over a folder ending in two or more dots, one of which it drops and Windows
// keeps; that case is tested through the seams of PlainFormKeepsItsNames and
// LaunchPath alone.
class RealNormalisedNames : public TMadeEntriesTest {
protected:
  RealNormalisedNames() : TMadeEntriesTest(L"varnel-dots") {}
  // Made through the prefix, exactly as named.
  void MakeFolder(const std::wstring& name) { MakeFolderAt(L"\\\\?\\" + FRoot + name); }
  void MakeFile(const std::wstring& name) { MakeFileAt(L"\\\\?\\" + FRoot + name); }
  // Whether the path, opened as given, is the file made as `name`.
  bool Opens(const std::wstring& path, const std::wstring& name) const {
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    const TFileHandle a(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    const TFileHandle b(::CreateFileW((L"\\\\?\\" + FRoot + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return a && b && ::GetFileInformationByHandle(a.Get(), &x) && ::GetFileInformationByHandle(b.Get(), &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
  }
};

TEST_F(RealNormalisedNames, TrailingDotOrBlankIsProbedAsNamed) {
  struct TCase {
    const char* name;
    std::vector<std::wstring> folders, files;  // made in the case's own folder
    std::wstring own;                          // the own path in it, as GetModuleFileNameW names it
    bool want;
  };
  const TCase cases[] = {
      {"folder with a trailing dot, target in it",
       {L"abc.", L"abc"},
       {L"abc.\\Tool-Renamed.exe"},
       L"abc.\\Tool.exe",
       true},
      {"folder with a trailing dot, target only in its twin without the dot",
       {L"abc.", L"abc"},
       {L"abc\\Tool-Renamed.exe"},
       L"abc.\\Tool.exe",
       false},
      {"target name with a trailing dot, there", {}, {L"Tool-Renamed."}, L"Tool.", true},
      {"target name with a trailing dot, only its twin without the dot", {}, {L"Tool-Renamed"}, L"Tool.", false},
      {"target name with a trailing blank, there", {}, {L"Tool-Renamed.exe "}, L"Tool.exe ", true},
      {"target name with a trailing blank, only its twin without it", {}, {L"Tool-Renamed.exe"}, L"Tool.exe ", false},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(c.name);
    // A folder per case keeps the cases apart.
    const std::wstring sub = L"case" + std::to_wstring(i);
    MakeFolder(sub);
    for (const std::wstring& folder : c.folders) MakeFolder(sub + L"\\" + folder);
    for (const std::wstring& file : c.files) MakeFile(sub + L"\\" + file);
    const std::wstring own = FRoot + sub + L"\\" + c.own;
    const TRenamedTarget target = GetRenamedTarget(own);
    ASSERT_LT(target.FullPath.size(), static_cast<size_t>(MAX_PATH)) << "short enough for the plain form";
    EXPECT_EQ(c.want, target.Exists);
    // The own path as it comes when the program was started in "\\?\" form.
    EXPECT_EQ(c.want, GetRenamedTarget(L"\\\\?\\" + own).Exists);
  }
}

// The shell is handed a plain path, which it normalises like the file
// functions do: the plain form of these names would start the twin, so the
// short form goes, which has no such names.
TEST_F(RealNormalisedNames, ShellIsHandedAPathToTheFileAsNamedAndNotItsTwin) {
  struct TCase {
    const char* name;
    std::vector<std::wstring> folders;
    std::wstring target, twin;  // both made as files
  };
  const TCase cases[] = {
      {"folder with a trailing dot", {L"abc.", L"abc"}, L"abc.\\Tool-Renamed.exe", L"abc\\Tool-Renamed.exe"},
      {"target name with a trailing dot", {}, L"Tool-Renamed.", L"Tool-Renamed"},
      {"target name with a trailing blank", {}, L"Tool-Renamed.exe ", L"Tool-Renamed.exe"},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::wstring sub = L"case" + std::to_wstring(i) + L"\\";
    MakeFolder(sub.substr(0, sub.size() - 1));
    for (const std::wstring& folder : c.folders) MakeFolder(sub + folder);
    MakeFile(sub + c.target);
    MakeFile(sub + c.twin);
    ASSERT_FALSE(Opens(FRoot + sub + c.target, sub + c.target)) << "the plain form names the twin";
    const std::wstring launch = LaunchPath(L"\\\\?\\" + FRoot + sub + c.target);
    if (launch.compare(0, 4, L"\\\\?\\") == 0) {
      EXPECT_EQ(L"\\\\?\\" + FRoot + sub + c.target, launch) << "without a short form, one the shell refuses";
      continue;
    }
    EXPECT_LE(launch.size(), kLongestPlainPath);
    EXPECT_TRUE(Opens(launch, sub + c.target)) << testing::PrintToString(launch);
    EXPECT_FALSE(Opens(launch, sub + c.twin)) << testing::PrintToString(launch);
  }
}

// The plain form keeps a folder's trailing blank, so it is what the shell
// gets: it names the file as made, and short names, which the volume may not
// have, are not needed.
TEST_F(RealNormalisedNames, FolderEndingInABlankIsHandedOnInPlainForm) {
  MakeFolder(L"Tool ");
  MakeFolder(L"Tool");
  MakeFile(L"Tool \\Tool-Renamed.exe");
  MakeFile(L"Tool\\Tool-Renamed.exe");
  const std::wstring plain = FRoot + L"Tool \\Tool-Renamed.exe";
  ASSERT_TRUE(Opens(plain, L"Tool \\Tool-Renamed.exe")) << "the plain form keeps the blank";
  for (const std::wstring& own : {plain, L"\\\\?\\" + plain}) {
    SCOPED_TRACE(testing::PrintToString(own));
    EXPECT_EQ(plain, LaunchPath(own));
  }
}

}  // namespace
