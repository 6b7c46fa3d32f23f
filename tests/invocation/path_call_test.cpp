#include "path_call.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace {

// A stand-in for GetLongPathNameW and GetShortPathNameW: answers with the
// next of its answers, as those calls do (the units written, or the size
// needed with the terminator when the buffer is too small, or 0 for a
// failure), and remembers the buffer size of every call.
struct TFakeCall {
  std::vector<std::optional<std::wstring>> Answers;  // none: the call fails
  std::vector<DWORD> Sizes;
};
TFakeCall* gFake = nullptr;

DWORD WINAPI FakeCall(LPCWSTR, LPWSTR buffer, DWORD size) {
  gFake->Sizes.push_back(size);
  const size_t index = gFake->Sizes.size() - 1;
  const std::optional<std::wstring>& answer = gFake->Answers.at(
      index < gFake->Answers.size() ? index : gFake->Answers.size() - 1);
  if (!answer) return 0;
  const DWORD needed = static_cast<DWORD>(answer->size() + 1);
  if (size < needed) return needed;
  std::wmemcpy(buffer, answer->c_str(), needed);
  return needed - 1;
}

TEST(PathFromCall, OneCallForAPathOfThePlainFormsLength) {
  const std::wstring longest(MAX_PATH - 1, L'a');
  const std::wstring longer(400, L'b'), longest2(500, L'c');
  struct Case {
    const char* name;
    std::wstring path;
    std::vector<std::optional<std::wstring>> answers;
    std::optional<std::wstring> want;
    std::vector<DWORD> sizes;
  };
  const Case cases[] = {
      {"short path, short answer", L"C:\\A~1", {L"C:\\Apps"}, L"C:\\Apps", {MAX_PATH + 1}},
      {"answer of the longest plain path", L"C:\\A~1", {longest}, longest, {MAX_PATH + 1}},
      {"nothing written reads as a failure", L"C:\\A~1", {L""}, std::nullopt, {MAX_PATH + 1}},
      {"failure", L"C:\\A~1", {std::nullopt}, std::nullopt, {MAX_PATH + 1}},
      {"a longer answer: asked again with the size it needs",
       L"C:\\A~1",
       {longer},
       longer,
       {MAX_PATH + 1, static_cast<DWORD>(longer.size() + 1)}},
      {"a path longer than the plain form: room for the path itself",
       longer,
       {longer},
       longer,
       {static_cast<DWORD>(longer.size() + 1)}},
      {"grows between the calls, then fits",
       L"C:\\A~1",
       {longer, longest2, longest2},
       longest2,
       {MAX_PATH + 1, static_cast<DWORD>(longer.size() + 1), static_cast<DWORD>(longest2.size() + 1)}},
      {"fails on the second call",
       L"C:\\A~1",
       {longer, std::nullopt},
       std::nullopt,
       {MAX_PATH + 1, static_cast<DWORD>(longer.size() + 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeCall fake{c.answers, {}};
    gFake = &fake;
    EXPECT_EQ(c.want, PathFromCall(FakeCall, c.path));
    EXPECT_EQ(c.sizes, fake.Sizes);
    gFake = nullptr;
  }
}

TEST(PathFromCall, GivesUpOnAnAnswerThatKeepsGrowing) {
  TFakeCall fake{{std::wstring(300, L'a'), std::wstring(400, L'a'), std::wstring(500, L'a'), std::wstring(600, L'a')},
                 {}};
  gFake = &fake;
  EXPECT_EQ(std::nullopt, PathFromCall(FakeCall, L"C:\\A~1"));
  EXPECT_EQ(3u, fake.Sizes.size());
  gFake = nullptr;
}

}  // namespace
