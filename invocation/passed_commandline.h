#pragma once
#include <string>

// The parameter text: the raw command line with the program's own name cut
// off the front (own path or own file name, bare or in quotation marks,
// compared without regard to case) and code units below 33 trimmed from both
// ends.
std::wstring GetPassedCommandline(const std::wstring& RawCommandLine, const std::wstring& OwnPath);

// Case-insensitive prefix test under the user's default locale.
bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix);

// Removes every code unit below 33 from both ends of text[from..], and nothing
// else. Taking the start position spares a copy of the uncut rest.
std::wstring TrimControlAndBlank(const std::wstring& text, std::wstring::size_type from = 0);
