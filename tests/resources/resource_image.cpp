#include "resource_image.h"

#include <cstdio>

namespace {

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

struct TEnumState {
  HMODULE Module;
  std::vector<TResourceEntry>* Out;
  TResId Type;
  TResId Name;
};

BOOL CALLBACK OnLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) {
  auto* state = reinterpret_cast<TEnumState*>(param);
  state->Out->push_back({state->Type, state->Name, language});
  return TRUE;
}

BOOL CALLBACK OnName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  auto* state = reinterpret_cast<TEnumState*>(param);
  state->Name = TResId::From(name);
  ::EnumResourceLanguagesW(state->Module, state->Type.AsParam(), state->Name.AsParam(), OnLanguage, param);
  return TRUE;
}

BOOL CALLBACK OnType(HMODULE, LPWSTR type, LONG_PTR param) {
  auto* state = reinterpret_cast<TEnumState*>(param);
  state->Type = TResId::From(type);
  ::EnumResourceNamesW(state->Module, state->Type.AsParam(), OnName, param);
  return TRUE;
}

}  // namespace

TResId TResId::FromId(WORD id) {
  TResId r;
  r.IsId = true;
  r.Id = id;
  return r;
}

TResId TResId::FromName(std::wstring name) {
  TResId r;
  r.Name = std::move(name);
  return r;
}

TResId TResId::From(LPCWSTR p) {
  if (IS_INTRESOURCE(p)) return FromId(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(p)));
  return FromName(p);
}

LPCWSTR TResId::AsParam() const { return IsId ? MAKEINTRESOURCEW(Id) : Name.c_str(); }

// Appended to a string of its own, not a literal + a temporary: for that GCC 12
// at -O3 (Release) reports a false -Wrestrict overlap inside libstdc++.
std::string TResId::Describe() const {
  std::string text = IsId ? "#" : "\"";
  text += IsId ? std::to_string(Id) : Narrow(Name);
  if (!IsId) text += '"';
  return text;
}

bool TResId::operator==(const TResId& other) const {
  return IsId == other.IsId && (IsId ? Id == other.Id : Name == other.Name);
}

TResourceImage::TResourceImage(const std::wstring& path)
    // As data only: nothing of the program runs, and its imports are not resolved.
    : FModule(::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {
  if (!FModule) FLoadError = ::GetLastError();
}

std::vector<TResourceEntry> TResourceImage::Entries() const {
  std::vector<TResourceEntry> out;
  TEnumState state{FModule.Get(), &out, {}, {}};
  ::EnumResourceTypesW(FModule.Get(), OnType, reinterpret_cast<LONG_PTR>(&state));
  return out;
}

std::vector<TResourceEntry> TResourceImage::EntriesOfType(const TResId& type) const {
  std::vector<TResourceEntry> out;
  for (const TResourceEntry& e : Entries()) {
    if (e.Type == type) out.push_back(e);
  }
  return out;
}

std::optional<std::vector<BYTE>> TResourceImage::Data(const TResId& type, const TResId& name, WORD language) const {
  HRSRC found = ::FindResourceExW(FModule.Get(), type.AsParam(), name.AsParam(), language);
  if (!found) return std::nullopt;
  // Resources of a module are never freed separately: the memory lives as long as the module.
  HGLOBAL loaded = ::LoadResource(FModule.Get(), found);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes) return std::nullopt;
  const BYTE* first = static_cast<const BYTE*>(bytes);
  return std::vector<BYTE>(first, first + ::SizeofResource(FModule.Get(), found));
}

std::string DescribeEntries(const std::vector<TResourceEntry>& entries) {
  std::string out;
  for (const TResourceEntry& e : entries) {
    char language[16];
    std::snprintf(language, sizeof language, "0x%04X", e.Language);
    out += "  type " + e.Type.Describe() + " name " + e.Name.Describe() + " language " + language + "\n";
  }
  return out;
}
