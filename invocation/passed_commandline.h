#pragma once
#include <string>
#include <string_view>

// The parameter text: the raw command line with the program's own name cut
// off the front (own path or own file name, bare or in quotation marks,
// compared without regard to case) and code units below 33 trimmed from both
// ends. The raw command line is only read, not copied: it may be 32,767
// units long, and the result is a second copy of most of it already.
std::wstring GetPassedCommandline(std::wstring_view RawCommandLine, const std::wstring& OwnPath);

// Case-insensitive prefix test under the user's default locale.
bool StartsWithIgnoringCase(std::wstring_view text, const std::wstring& prefix);

// Removes every code unit below 33 from both ends of text[from..], and nothing
// else. Taking the start position spares a copy of the uncut rest.
std::wstring TrimControlAndBlank(std::wstring_view text, std::wstring_view::size_type from = 0);
