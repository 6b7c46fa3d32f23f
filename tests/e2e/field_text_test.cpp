// The field shows the raw command line less the program's own name, as the
// real process received it, and comes up focused with its text selected.
#include <gtest/gtest.h>

#include <functional>

#include "varnel_rig.h"

namespace e2e {
namespace {

std::wstring Quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

std::wstring Upper(std::wstring s) {
  ::CharUpperBuffW(s.data(), static_cast<DWORD>(s.size()));
  return s;
}

TEST(FieldText, OwnNameCutAndTrimmed) {
  struct TCase {
    const char* name;
    std::function<std::wstring(const TVarnelRig&)> raw;
    std::wstring want;
  };
  const TCase cases[] = {
      {"quoted own path and parameters", [](const TVarnelRig& r) { return Quoted(r.ExePath()) + L" /open a.txt"; },
       L"/open a.txt"},
      {"bare own path", [](const TVarnelRig& r) { return r.ExePath() + L" /open a.txt"; }, L"/open a.txt"},
      {"own path in other case", [](const TVarnelRig& r) { return Quoted(Upper(r.ExePath())) + L" -x"; }, L"-x"},
      {"bare own name", [](const TVarnelRig&) { return std::wstring(L"Tool.exe -x"); }, L"-x"},
      {"quoted own name, other case", [](const TVarnelRig&) { return std::wstring(L"\"tOOL.EXE\" -x"); }, L"-x"},
      {"only the quoted own path", [](const TVarnelRig& r) { return Quoted(r.ExePath()); }, L""},
      {"relative path matches no variant", [](const TVarnelRig&) { return std::wstring(L".\\Tool.exe -x"); },
       L".\\Tool.exe -x"},
      {"blanks and tabs trimmed at both ends",
       [](const TVarnelRig& r) { return Quoted(r.ExePath()) + L" \t  -x a \t "; }, L"-x a"},
      {"inner blanks and quotes kept", [](const TVarnelRig&) { return std::wstring(L"Tool.exe   a  \"b   c\"  d"); },
       L"a  \"b   c\"  d"},
      {"no separator needed after the name", [](const TVarnelRig&) { return std::wstring(L"Tool.exe/x"); }, L"/x"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVarnelRig rig(L"Tool.exe", true);
    ASSERT_TRUE(rig.Start(c.raw(rig)));
    const HWND edit = rig.Control(kEditId);
    EXPECT_EQ(c.want, TextOf(edit));
    ASSERT_TRUE(rig.BringToFront());
    EXPECT_EQ(edit, rig.FocusedControl()) << "the field holds the focus when the window opens";
    const DWORD sel = SelectionOf(edit);
    EXPECT_EQ(0, LOWORD(sel));
    EXPECT_EQ(c.want.size(), HIWORD(sel)) << "the whole text is selected";
  }
}

}  // namespace
}  // namespace e2e
