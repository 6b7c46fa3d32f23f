#include "passed_commandline.h"

#include <windows.h>

#include "checked.h"
#include "path_split.h"

bool StartsWithIgnoringCase(std::wstring_view text, const std::wstring& prefix) {
  if (text.size() < prefix.size()) return false;
  const int length = CheckedToInt(prefix.size());
  // Both sides get the prefix's length, so only that many units of the text count.
  return ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text.data(), length, prefix.data(), length) ==
         CSTR_EQUAL;
}

std::wstring TrimControlAndBlank(std::wstring_view text, std::wstring_view::size_type from) {
  std::wstring_view::size_type first = from < text.size() ? from : text.size();
  std::wstring_view::size_type last = text.size();
  while (first < last && text[first] < 33) ++first;
  while (last > first && text[last - 1] < 33) --last;
  return std::wstring(text.data() + first, last - first);
}

namespace {

std::wstring Quoted(const std::wstring& s) {
  std::wstring q;
  q.reserve(CheckedAdd(s.size(), 2));
  q += L'"';
  q += s;
  q += L'"';
  return q;
}

}  // namespace

std::wstring GetPassedCommandline(std::wstring_view RawCommandLine, const std::wstring& OwnPath) {
  const std::wstring ownName = SplitPath(OwnPath).FileName;
  // The order matters: the full path is tried before the bare name, bare before quoted.
  const std::wstring variants[] = {OwnPath, Quoted(OwnPath), ownName, Quoted(ownName)};

  std::wstring::size_type cut = 0;
  for (const std::wstring& variant : variants) {
    if (StartsWithIgnoringCase(RawCommandLine, variant)) {
      cut = variant.size();
      break;
    }
  }

  return TrimControlAndBlank(RawCommandLine, cut);
}
