// Seeded random input for every pure function that takes text from outside:
// the command line, the own file name and path, and the path handed to the
// shell. Each input is checked against properties that any right answer has,
// not against a second copy of the code. The seed is printed; the
// environment variable VARNEL_RANDOM_SEED repeats a run. In the checked build
// an index out of range or a signed overflow traps as well.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "extended_path.h"
#include "file_probe.h"
#include "launch_path.h"
#include "passed_commandline.h"
#include "path_split.h"
#include "recorded_short_path.h"
#include "renamed_target.h"

namespace {

constexpr int kInputsEach = 100000;
constexpr std::size_t kLongestCommandLine = 32767;  // units, CreateProcessW's limit and the longest path's

// splitmix64: the same sequence for a seed on every build and library,
// which the standard distributions do not promise.
class TRandom {
public:
  explicit TRandom(std::uint64_t seed) : FState(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  bool OneIn(std::size_t n) { return Below(n) == 0; }

private:
  std::uint64_t FState;
};

std::uint64_t SeedOfThisRun(const char* test) {
  std::uint64_t seed = 0;
  if (const char* given = std::getenv("VARNEL_RANDOM_SEED"); given != nullptr && *given != '\0') {
    seed = std::strtoull(given, nullptr, 0);
  } else {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    seed = static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 40);
  }
  const std::string shown = std::to_string(seed);
  std::printf("%s: seed %s (VARNEL_RANDOM_SEED=%s repeats it), %d inputs\n", test, shown.c_str(), shown.c_str(),
              kInputsEach);
  std::fflush(stdout);
  return seed;
}

// The pieces that the functions treat specially, and some that they must not.
const wchar_t* const kTokens[] = {
    L"CON",  L"con",    L"Nul", L"AUX", L"prn",     L"COM1",    L"lpt9", L"COM0", L"COM\u00B9", L"LPT\u00B3",
    L"COM",  L"CONIN$", L"UNC", L"unc", L"\\\\?\\", L"\\\\.\\", L"\\\\", L"C:\\", L"c:",        L"-Renamed",
    L".exe", L".",      L"..",  L"...", L" .",      L". ",      L"\"",   L"\"\"", L"Volume{0}", L"Tool.exe",
};

// A code unit from the edges: quotes, blanks, tabs and every other unit below
// 33, dots, both slashes, "?", ":", letters of both cases, and some that
// case rules or linguistic comparison treat specially.
wchar_t EdgeUnit(TRandom& random) {
  switch (random.Below(14)) {
    case 0: return L'"';
    case 1: return L' ';
    case 2: return L'\t';
    case 3: return static_cast<wchar_t>(random.Below(33));
    case 4: return L'.';
    case 5:
    case 6: return L'\\';
    case 7: return L'/';
    case 8: return L'?';
    case 9: return L':';
    case 10: return static_cast<wchar_t>(L'a' + random.Below(26));
    case 11: return static_cast<wchar_t>(L'A' + random.Below(26));
    case 12: {
      static const wchar_t kOthers[] = {L'0',      L'9',      L'$',      L'-',      L'~',      L'{',      L'\u00A0',
                                        L'\u00AD', L'\u00B2', L'\u0130', L'\u0131', L'\u00DF', L'\uFF11', L'\uFFFF'};
      return kOthers[random.Below(sizeof kOthers / sizeof kOthers[0])];
    }
    default: return static_cast<wchar_t>(1 + random.Below(0xFFFF));
  }
}

void AppendSurrogates(TRandom& random, std::wstring& text) {
  const wchar_t high = static_cast<wchar_t>(0xD800 + random.Below(0x400));
  const wchar_t low = static_cast<wchar_t>(0xDC00 + random.Below(0x400));
  switch (random.Below(3)) {
    case 0: text += high; break;  // lone
    case 1: text += low; break;   // lone
    default: text += high; text += low;
  }
}

// Mostly short, now and then up to the longest command line.
std::size_t RandomLength(TRandom& random) {
  const std::size_t kind = random.Below(1000);
  if (kind < 600) return random.Below(16);
  if (kind < 970) return random.Below(300);
  if (kind < 998) return random.Below(4000);
  return random.Below(kLongestCommandLine + 1);
}

// Exactly `length` units: single edge units, surrogates, tokens and runs of
// one unit, which may fill the whole length.
std::wstring RandomText(TRandom& random, std::size_t length) {
  std::wstring text;
  text.reserve(length + 16);
  while (text.size() < length) {
    const std::size_t kind = random.Below(20);
    if (kind < 13) {
      text += EdgeUnit(random);
    } else if (kind < 15) {
      AppendSurrogates(random, text);
    } else if (kind < 18) {
      text += kTokens[random.Below(sizeof kTokens / sizeof kTokens[0])];
    } else {
      const std::size_t left = length - text.size();
      text.append(random.OneIn(4) ? left : 1 + random.Below(left < 64 ? left : 64), EdgeUnit(random));
    }
  }
  text.resize(length);  // may cut a pair in two, which leaves a lone surrogate
  return text;
}

std::wstring RandomText(TRandom& random) { return RandomText(random, RandomLength(random)); }

// The first inputs of every run are of the longest length.
std::size_t LengthFor(TRandom& random, int index) {
  return index < 8 ? kLongestCommandLine - random.Below(4) : RandomLength(random);
}

std::wstring FlippedAsciiCase(TRandom& random, std::wstring text) {
  for (wchar_t& c : text) {
    if (((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) && random.OneIn(2)) c ^= 0x20;
  }
  return text;
}

// A readable form of a failing input: its length and its first units.
std::string Shown(const std::wstring& text) {
  std::string shown = std::to_string(text.size()) + " units: \"";
  for (std::size_t at = 0; at < text.size() && at < 160; ++at) {
    const wchar_t c = text[at];
    if (c >= 0x20 && c < 0x7F && c != L'"') {
      shown += static_cast<char>(c);
    } else {
      char escaped[12];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
      shown += escaped;
    }
  }
  return shown + (text.size() > 160 ? "\"..." : "\"");
}

// "\\?\" or "\\.\": the forms that the shell does not take.
bool IsDevicePathForm(const std::wstring& path) {
  return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' && (path[2] == L'?' || path[2] == L'.') &&
         path[3] == L'\\';
}

bool IsDrivePathForm(const std::wstring& path) {
  return path.size() >= 3 && ((path[0] | 0x20) >= L'a' && (path[0] | 0x20) <= L'z') && path[1] == L':' &&
         path[2] == L'\\';
}

bool IsServerPathForm(const std::wstring& path) {
  return path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'\\' && path[2] != L'?' &&
         path[2] != L'.';
}

// A path as the functions may meet it: one of the prefixes, and names.
std::wstring RandomPath(TRandom& random, int index) {
  static const wchar_t* const kHeads[] = {
      L"",
      L"C:\\",
      L"d:\\",
      L"\\\\?\\C:\\",
      L"\\\\.\\C:\\",
      L"\\\\?\\UNC\\s\\x\\",
      L"\\\\.\\unc\\s\\x\\",
      L"\\\\?\\uNc\\",
      L"\\\\.\\UNC\\",
      L"\\\\server\\share\\",
      L"\\\\?\\",
      L"\\\\.\\",
      L"\\\\.\\Volume{0}\\",
      L"//?/C:/",
      L"C:",
      L"\\",
  };
  std::wstring path = kHeads[random.Below(sizeof kHeads / sizeof kHeads[0])];
  const std::size_t length = LengthFor(random, index);
  std::size_t filled = path.size();
  // Names of a few units, as a path has them, and now and then a long one.
  while (filled < length) {
    const std::size_t left = length - filled;
    const std::size_t nameLength = random.OneIn(50) ? left : 1 + random.Below(left < 12 ? left : 12);
    std::wstring name = RandomText(random, nameLength);
    path += name;
    filled += name.size();
    if (filled < length && random.Below(3) != 0) {
      path += L'\\';
      ++filled;
    }
  }
  // Around the MAX_PATH limit more often than chance would put it.
  if (random.OneIn(8) && path.size() < 258) path += std::wstring(258 + random.Below(4) - path.size(), L'p');
  return path;
}

// ---------------------------------------------------------------------------

// Why result is not the parameter text of raw: empty when it could be.
std::string CutTextFault(const std::wstring& raw, const std::wstring& result) {
  if (!result.empty() && (result.front() < 33 || result.back() < 33)) return "begins or ends with a unit below 33";
  if (TrimControlAndBlank(result) != result) return "trimming again changes it";
  // A part of the input, after which only units below 33 follow.
  std::size_t end = raw.size();
  while (end > 0 && raw[end - 1] < 33) --end;
  if (result.size() > end || raw.compare(end - result.size(), result.size(), result) != 0)
    return "is not the input's end without its trailing units below 33";
  return {};
}

TEST(RandomInput, PassedCommandlineIsAPartOfTheLineTrimmed) {
  TRandom random(SeedOfThisRun("PassedCommandline"));
  int exactChecks = 0;
  for (int index = 0; index < kInputsEach; ++index) {
    // An own path as the system gives it, or any text at all.
    std::wstring ownPath = random.OneIn(4) ? RandomText(random) : L"C:\\" + RandomText(random, random.Below(40));
    const std::wstring ownName = SplitPath(ownPath).FileName;
    std::wstring raw;
    std::optional<std::wstring> want;  // where the input decides the answer alone
    switch (random.Below(5)) {
      case 0: raw = RandomText(random, LengthFor(random, index)); break;
      case 1: {
        // The own path in another letter case, then the parameters: they are
        // what is left, trimmed, whatever they hold.
        const std::wstring rest = RandomText(random, LengthFor(random, index));
        raw = FlippedAsciiCase(random, ownPath) + rest;
        if (ownPath.compare(0, 1, L"\"") != 0) want = TrimControlAndBlank(rest);
        break;
      }
      case 2: raw = L"\"" + FlippedAsciiCase(random, ownPath) + L"\"" + RandomText(random); break;
      case 3: raw = FlippedAsciiCase(random, ownName) + RandomText(random); break;
      default: raw = L"\"" + ownName + L"\"" + RandomText(random); break;
    }
    const std::wstring result = GetPassedCommandline(raw, ownPath);
    std::string fault = CutTextFault(raw, result);
    if (fault.empty() && want && result != *want) fault = "the own path was not cut off";
    if (want) ++exactChecks;
    if (!fault.empty()) {
      ADD_FAILURE() << "input " << index << ": " << fault << "\n  own path " << Shown(ownPath) << "\n  line "
                    << Shown(raw) << "\n  cut to " << Shown(result);
      return;
    }
  }
  EXPECT_GT(exactChecks, kInputsEach / 8);
}

// ---------------------------------------------------------------------------

class TAnsweringProbe final : public IFileProbe {
public:
  explicit TAnsweringProbe(TRandom& random) : FRandom(random) {}
  std::vector<std::wstring> Asked;
  TAttributeAnswer QueryAttributes(const std::wstring& path) override {
    Asked.push_back(path);
    static const DWORD kErrors[] = {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_INVALID_NAME, ERROR_ACCESS_DENIED,
                                    ERROR_SHARING_VIOLATION};
    static const DWORD kAttributes[] = {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_REPARSE_POINT,
                                        FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY};
    if (FRandom.OneIn(2)) return {false, 0, kErrors[FRandom.Below(5)]};
    return {true, kAttributes[FRandom.Below(4)], ERROR_SUCCESS};
  }
  TFindAnswer FindEntry(const std::wstring& path) override {
    Asked.push_back(path);
    return {FRandom.OneIn(2), FRandom.OneIn(2) ? DWORD{FILE_ATTRIBUTE_DIRECTORY} : DWORD{FILE_ATTRIBUTE_NORMAL}};
  }
  TOpenAnswer OpenForReading(const std::wstring& path) override {
    Asked.push_back(path);
    return {FRandom.OneIn(2), FRandom.OneIn(2) ? DWORD{ERROR_SHARING_VIOLATION} : DWORD{ERROR_FILE_NOT_FOUND}};
  }

private:
  TRandom& FRandom;
};

std::string RenamedNameFault(const std::wstring& name, const std::wstring& renamed) {
  static const std::wstring kSuffix = L"-Renamed";
  if (renamed.size() != name.size() + kSuffix.size()) return "is not 8 units longer";
  auto insertedAt = [&](std::size_t at) {
    return renamed.compare(0, at, name, 0, at) == 0 && renamed.compare(at, kSuffix.size(), kSuffix) == 0 &&
           renamed.compare(at + kSuffix.size(), std::wstring::npos, name, at, std::wstring::npos) == 0;
  };
  // Put in once, at the end or before the last dot: what follows it holds
  // no other dot.
  const std::size_t lastDot = name.rfind(L'.');
  const bool atEnd = insertedAt(name.size());
  const bool beforeLastDot = lastDot != std::wstring::npos && insertedAt(lastDot);
  if (!atEnd && !beforeLastDot) return "is not the name with -Renamed put in at its end or before its last dot";
  // A file name (no colon, no backslash) keeps its extension last.
  const bool isFileName = name.find_first_of(L":\\") == std::wstring::npos;
  if (isFileName && lastDot != std::wstring::npos && !beforeLastDot) return "the extension is not kept last";
  if (isFileName && lastDot == std::wstring::npos && !atEnd) return "a name without a dot gets it elsewhere";
  return {};
}

TEST(RandomInput, RenamedTargetIsTheOwnNameWithRenamedPutInOnce) {
  TRandom random(SeedOfThisRun("RenamedTarget"));
  for (int index = 0; index < kInputsEach; ++index) {
    const bool fileName = random.OneIn(2);
    std::wstring name = RandomText(random, LengthFor(random, index));
    if (fileName) {
      for (wchar_t& c : name) {
        if (c == L'\\' || c == L':') c = L'.';
      }
    }
    const std::wstring renamed = RenamedFileName(name);
    std::string fault = RenamedNameFault(name, renamed);
    // The same name in the own folder, and the existence test asked about that file.
    const std::wstring ownPath = random.OneIn(2) ? RandomPath(random, index) : RandomText(random);
    TAnsweringProbe probe(random);
    const TRenamedTarget target = GetRenamedTarget(ownPath, probe);
    const TPathParts own = SplitPath(ownPath);
    const std::wstring& full = target.FullPath;
    if (fault.empty() && target.FileName != RenamedFileName(own.FileName)) fault = "the target's name is another";
    if (fault.empty() &&
        (full.size() < target.FileName.size() + 1 ||
         full.compare(full.size() - target.FileName.size(), std::wstring::npos, target.FileName) != 0 ||
         full[full.size() - target.FileName.size() - 1] != L'\\'))
      fault = "the full path does not end in a backslash and the target's name";
    if (fault.empty() && full.compare(0, own.Directory.size(), own.Directory) != 0)
      fault = "the full path is not in the own folder";
    if (fault.empty() && probe.Asked.empty()) fault = "the existence test asked nothing";
    for (const std::wstring& asked : probe.Asked) {
      if (fault.empty() && asked != full && WithoutExtendedPrefix(asked) != full)
        fault = "the existence test was asked about another file";
    }
    if (!fault.empty()) {
      ADD_FAILURE() << "input " << index << ": " << fault << "\n  name " << Shown(name) << "\n  renamed "
                    << Shown(renamed) << "\n  own path " << Shown(ownPath) << "\n  full path " << Shown(full);
      return;
    }
  }
}

// ---------------------------------------------------------------------------

// What a prefix before a drive path or before UNC and a server must give:
// the drive path after "\\?\" or "\\.\", or "\\" and the server path after
// "UNC\" in any letter case. None for any other input.
std::optional<std::wstring> KnownPlainForm(const std::wstring& in) {
  if (!IsDevicePathForm(in)) return std::nullopt;
  if (IsDrivePathForm(in.substr(4))) return in.substr(4);
  if (in.size() >= 8 && (in[4] | 0x20) == L'u' && (in[5] | 0x20) == L'n' && (in[6] | 0x20) == L'c' && in[7] == L'\\' &&
      IsServerPathForm(L"\\\\" + in.substr(8)))
    return L"\\\\" + in.substr(8);
  return std::nullopt;
}

std::string PlainFormFault(const std::wstring& in, const std::wstring& out) {
  const std::optional<std::wstring> known = KnownPlainForm(in);
  if (known && out != *known) return "the prefix before a drive or a server was not taken off";
  if (out == in) return {};
  if (!IsDevicePathForm(in)) return "a path without a prefix was changed";
  if (IsDrivePathForm(out)) {
    if (in.compare(4, std::wstring::npos, out) != 0) return "is not the rest after the prefix";
  } else if (IsServerPathForm(out)) {
    if (in.size() < 8 || in.compare(8, std::wstring::npos, out, 2, std::wstring::npos) != 0)
      return "is not the server path after UNC";
  } else {
    return "is neither a drive path nor a server path";
  }
  if (WithoutExtendedPrefix(out) != out) return "taking the prefix off again changes it";
  const std::wstring back = ExtendedPath(out);
  if (back.size() != in.size() || WithoutExtendedPrefix(back) != out) return "its \\\\?\\ form is not the input's";
  return {};
}

TEST(RandomInput, WithoutExtendedPrefixGivesThePlainFormOrNothing) {
  TRandom random(SeedOfThisRun("WithoutExtendedPrefix"));
  int changed = 0;
  for (int index = 0; index < kInputsEach; ++index) {
    const std::wstring in = random.OneIn(4) ? RandomText(random) : RandomPath(random, index);
    const std::wstring out = WithoutExtendedPrefix(in);
    std::string fault = PlainFormFault(in, out);
    // A plain path comes back from its prefixed form.
    if (fault.empty() && (IsDrivePathForm(in) || IsServerPathForm(in)) && WithoutExtendedPrefix(ExtendedPath(in)) != in)
      fault = "a plain path does not come back from its \\\\?\\ form";
    if (out != in) ++changed;
    if (!fault.empty()) {
      ADD_FAILURE() << "input " << index << ": " << fault << "\n  in  " << Shown(in) << "\n  out " << Shown(out);
      return;
    }
  }
  EXPECT_GT(changed, kInputsEach / 10);
}

TEST(RandomInput, PlainFormKeepsItsNamesJudgesFoldersAndTheLastNameApart) {
  TRandom random(SeedOfThisRun("PlainFormKeepsItsNames"));
  static const wchar_t* const kDevices[] = {L"CON",  L"prn",       L"Aux",       L"nUL",    L"COM7",
                                            L"lpt1", L"COM\u00B2", L"LPT\u00B9", L"CONIN$", L"conout$"};
  int refused = 0;
  for (int index = 0; index < kInputsEach; ++index) {
    std::wstring path = RandomPath(random, index);
    if (random.OneIn(6)) {
      // A device's name with what may follow it: nothing, or blanks and an extension.
      path += L'\\';
      path += kDevices[random.Below(sizeof kDevices / sizeof kDevices[0])];
      if (random.OneIn(2)) path += std::wstring(random.Below(3), L' ') + L"." + RandomText(random, random.Below(12));
    }
    const bool keeps = PlainFormKeepsItsNames(path);
    if (!keeps) ++refused;
    const std::size_t slash = path.rfind(L'\\');
    const std::wstring last = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::wstring folders = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    std::string fault;
    if (PlainFormKeepsItsNames(FlippedAsciiCase(random, path)) != keeps) fault = "letter case changes the answer";
    // The folders and the last name are judged apart, each as itself.
    if (fault.empty() && keeps != (PlainFormKeepsItsNames(folders + L"x") && PlainFormKeepsItsNames(L"C:\\" + last)))
      fault = "is not the folders' answer and the last name's";
    // Normalisation trims the last name's trailing dots and blanks.
    if (fault.empty() && keeps && !last.empty() && (last.back() == L'.' || last.back() == L' '))
      fault = "keeps a last name that ends in a dot or a blank";
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = path.find(L'\\', start);
      const std::wstring name = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
      if (fault.empty() && keeps && (name == L"." || name == L"..")) fault = "keeps a . or .. step";
      if (end == std::wstring::npos) break;
      start = end + 1;
    }
    // A device's name, in any case, with or without an extension, is a device.
    std::wstring stem = last.substr(0, last.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    for (const wchar_t* device : kDevices) {
      if (fault.empty() && keeps &&
          ::CompareStringOrdinal(stem.data(), static_cast<int>(stem.size()), device,
                                 static_cast<int>(std::wcslen(device)), TRUE) == CSTR_EQUAL)
        fault = "keeps a device's name";
    }
    // Without the device names: the folders' answer, and a last name that
    // does not end in a dot or a blank.
    const bool lastNameKept = last.empty() || (last.back() != L'.' && last.back() != L' ');
    const bool normalisationWant = PlainFormKeepsItsNames(folders + L"x") && lastNameKept;
    if (fault.empty() && NormalisationKeepsItsNames(path) != normalisationWant)
      fault = "normalisation alone is judged otherwise";
    if (!fault.empty()) {
      ADD_FAILURE() << "input " << index << ": " << fault << " (answer " << keeps << ")\n  path " << Shown(path);
      return;
    }
  }
  EXPECT_GT(refused, kInputsEach / 10);
  EXPECT_LT(refused, kInputsEach - kInputsEach / 10);
}

// ---------------------------------------------------------------------------

std::string LaunchFault(const std::wstring& full, const TRecordedShortPath& lookup, const std::wstring& result) {
  const std::optional<std::wstring> known = KnownPlainForm(full);
  const std::wstring plain = known ? *known : WithoutExtendedPrefix(full);
  const bool hasPlainForm = !IsDevicePathForm(plain);
  // "\\.\" is normalised as the plain form is: only a device name parts them.
  const bool normalisedAsPlain = known && full[2] == L'.';
  const bool plainKeeps = hasPlainForm &&
                          (normalisedAsPlain ? !LastNameIsReservedDevice(plain) : PlainFormKeepsItsNames(plain));
  if (lookup.Asked.size() > 1) return "the lookup was asked more than once";
  if (!lookup.Asked.empty() && WithoutExtendedPrefix(lookup.Asked.front()) != plain)
    return "the lookup was asked about another file";
  if (normalisedAsPlain && !lookup.Asked.empty() && lookup.Asked.front() != full)
    return "the lookup was asked in another form than the \\\\.\\ path, which may name the untrimmed twin";
  if (normalisedAsPlain && IsDevicePathForm(result) && result != full)
    return "a device path other than the \\\\.\\ path was handed on";
  if (plainKeeps && plain.size() <= kLongestPlainPath && (result != plain || !lookup.Asked.empty()))
    return "a plain form that the shell takes was not handed on at once";
  if (!hasPlainForm && (result != plain || !lookup.Asked.empty())) return "a path with no plain form was changed";
  if (plainKeeps && IsDevicePathForm(result))
    return "the shell is handed a device path though the plain form keeps its names";
  // What the shell is handed as a full plain path names the file itself.
  const bool fromLookup = lookup.Answer && WithoutExtendedPrefix(*lookup.Answer) == result && !lookup.Asked.empty();
  const bool plainResult = IsDrivePathForm(result) || IsServerPathForm(result);
  // Or, where a device name alone parts them and no short form is left, the
  // plain form that Windows 11 reads as the file.
  const bool onlyTheDeviceName = hasPlainForm && !normalisedAsPlain && !plainKeeps &&
                                 plain.size() <= kLongestPlainPath && NormalisationKeepsItsNames(plain);
  if (plainResult && !(result == plain && (plainKeeps || onlyTheDeviceName)) && !PlainFormKeepsItsNames(result))
    return "the shell is handed a plain path that names another file";
  if (onlyTheDeviceName && result != plain && !fromLookup)
    return "a path that only a device name parts from its plain form went on in another form";
  // One of the forms of the file, or the short form the lookup answered.
  const bool formOfTheFile = result == plain || (normalisedAsPlain ? result == full : result == ExtendedPath(plain));
  if (!formOfTheFile && !fromLookup) return "is no form of the file";
  if (fromLookup && result != plain && (result.size() > kLongestPlainPath || IsDevicePathForm(result)))
    return "a short form the shell cannot take was handed on";
  return {};
}

TEST(RandomInput, LaunchPathHandsTheShellAFormThatNamesTheFile) {
  TRandom random(SeedOfThisRun("LaunchPath"));
  int shortForms = 0;
  for (int index = 0; index < kInputsEach; ++index) {
    const std::wstring full = random.OneIn(8) ? RandomText(random) : RandomPath(random, index);
    TRecordedShortPath lookup;
    switch (random.Below(7)) {
      case 0: break;
      case 1: lookup.Answer = L""; break;
      case 2: lookup.Answer = ExtendedPath(WithoutExtendedPrefix(full)); break;  // no short names
      case 3: lookup.Answer = L"\\\\?\\C:\\" + RandomText(random, random.Below(12)); break;
      case 4: lookup.Answer = L"C:\\PROGRA~1\\TOOL-R~1.EXE"; break;
      case 5: lookup.Answer = L"\\\\.\\Volume{0}\\" + RandomText(random, random.Below(12)); break;
      default: lookup.Answer = random.OneIn(2) ? RandomText(random) : RandomPath(random, index); break;
    }
    const std::wstring result = LaunchPath(full, lookup);
    if (!lookup.Asked.empty() && lookup.Answer && result != WithoutExtendedPrefix(full) &&
        result == WithoutExtendedPrefix(*lookup.Answer))
      ++shortForms;
    const std::string fault = LaunchFault(full, lookup, result);
    if (!fault.empty()) {
      ADD_FAILURE() << "input " << index << ": " << fault << "\n  full path " << Shown(full) << "\n  answer "
                    << (lookup.Answer ? Shown(*lookup.Answer) : std::string("none")) << "\n  handed on "
                    << Shown(result);
      return;
    }
  }
  EXPECT_GT(shortForms, kInputsEach / 100);
}

}  // namespace
