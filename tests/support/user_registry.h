#pragma once
// Registry values that a test changes under HKEY_CURRENT_USER (Wine reads
// LogPixels and its DLL overrides from there) and must put back, also when
// the test fails or its process dies.
#include <windows.h>

#include <string>

// Sets a REG_DWORD under HKCU for the lifetime of the object and restores the
// previous state (value or absence) afterwards, also when a test fails.
// The previous state is noted under kRegistryJournalKey before the change
// and the note dropped after the restore, so a run that dies in between
// leaves the note, and the next test process restores from it
// (RestoreLeftoverRegistryValues) before it reads or starts anything.
class TUserRegistryDword {
public:
  TUserRegistryDword(const wchar_t* subKey, const wchar_t* name, DWORD value);
  ~TUserRegistryDword();
  // Puts the previous state back now; the destructor then does nothing.
  void Restore();
  TUserRegistryDword(const TUserRegistryDword&) = delete;
  TUserRegistryDword& operator=(const TUserRegistryDword&) = delete;

private:
  std::wstring FSubKey, FName;
  bool FHadValue = false;
  DWORD FOld = 0;
  bool FRestored = false;
};

// Under HKCU; one value per changed setting, named subkey|name.
constexpr wchar_t kRegistryJournalKey[] = L"Software\\Varnel tests\\Saved values";

// Puts back every value that a run which died left changed. Every rig and
// every TUserRegistryDword does this first, once per process: under Wine that
// process itself started with the changed value, but what it starts does not.
void RestoreLeftoverRegistryValues();

// The same for a REG_SZ value.
class TUserRegistryString {
public:
  TUserRegistryString(const std::wstring& subKey, const std::wstring& name, const std::wstring& value);
  ~TUserRegistryString();
  TUserRegistryString(const TUserRegistryString&) = delete;
  TUserRegistryString& operator=(const TUserRegistryString&) = delete;

private:
  std::wstring FSubKey, FName;
  bool FHadValue = false;
  std::wstring FOld;
};
