#include "user_registry.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::wstring JournalName(const std::wstring& subKey, const std::wstring& name) { return subKey + L"|" + name; }

// Puts back a DWORD as it was noted, a REG_DWORD note for a value and an
// empty REG_NONE one for its absence, then drops the note.
void RestoreFromJournal(const std::wstring& subKey, const std::wstring& name) {
  const std::wstring note = JournalName(subKey, name);
  DWORD type = REG_NONE;
  DWORD old = 0;
  DWORD size = sizeof old;
  if (::RegGetValueW(HKEY_CURRENT_USER, kRegistryJournalKey, note.c_str(), RRF_RT_ANY, &type, &old, &size) !=
      ERROR_SUCCESS) {
    return;
  }
  if (type == REG_DWORD) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, subKey.c_str(), name.c_str(), REG_DWORD, &old, sizeof old);
  } else {
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, subKey.c_str(), name.c_str());
  }
  ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRegistryJournalKey, note.c_str());
}

}  // namespace

void RestoreLeftoverRegistryValues() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  // Each restore drops its note, so the first one is always the next; a
  // note that cannot be dropped must not keep this going.
  for (int left = 64; left > 0; --left) {
    HKEY journal = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kRegistryJournalKey, 0, KEY_READ, &journal) != ERROR_SUCCESS) return;
    wchar_t note[512] = {};
    DWORD length = 512;
    const LSTATUS found = ::RegEnumValueW(journal, 0, note, &length, nullptr, nullptr, nullptr, nullptr);
    ::RegCloseKey(journal);
    if (found != ERROR_SUCCESS) return;
    const std::wstring whole(note, length);
    const size_t bar = whole.rfind(L'|');
    if (bar == std::wstring::npos) {
      ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRegistryJournalKey, whole.c_str());
      continue;
    }
    RestoreFromJournal(whole.substr(0, bar), whole.substr(bar + 1));
  }
}

TUserRegistryDword::TUserRegistryDword(const wchar_t* subKey, const wchar_t* name, DWORD value)
    : FSubKey(subKey), FName(name) {
  // A note left by a run that died before its restore holds the true state.
  // Notes are only read before this process makes its own: once it has,
  // they belong to live objects.
  RestoreLeftoverRegistryValues();
  DWORD size = sizeof FOld;
  FHadValue = ::RegGetValueW(HKEY_CURRENT_USER, subKey, name, RRF_RT_REG_DWORD, nullptr, &FOld, &size) == ERROR_SUCCESS;
  const std::wstring note = JournalName(FSubKey, FName);
  const LSTATUS noted = ::RegSetKeyValueW(HKEY_CURRENT_USER, kRegistryJournalKey, note.c_str(),
                                          FHadValue ? REG_DWORD : REG_NONE, FHadValue ? &FOld : nullptr,
                                          FHadValue ? sizeof FOld : 0);
  if (noted != ERROR_SUCCESS) {
    // Without the note a crash could leave the change behind for good.
    ADD_FAILURE() << "cannot note the old value, error " << noted << "; the value is left unchanged";
    FRestored = true;
    return;
  }
  EXPECT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, subKey, name, REG_DWORD, &value, sizeof value));
}

TUserRegistryDword::~TUserRegistryDword() { Restore(); }

void TUserRegistryDword::Restore() {
  if (FRestored) return;
  FRestored = true;
  if (FHadValue) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, FSubKey.c_str(), FName.c_str(), REG_DWORD, &FOld, sizeof FOld);
  } else {
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, FSubKey.c_str(), FName.c_str());
  }
  // Only once the value is back is the note no longer needed.
  ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRegistryJournalKey, JournalName(FSubKey, FName).c_str());
}

TUserRegistryString::TUserRegistryString(const std::wstring& subKey, const std::wstring& name,
                                         const std::wstring& value)
    : FSubKey(subKey), FName(name) {
  DWORD size = 0;
  FHadValue = ::RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size) ==
              ERROR_SUCCESS;
  if (FHadValue) {
    FOld.resize(size / sizeof(wchar_t));
    ::RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, FOld.data(), &size);
    const size_t units = size / sizeof(wchar_t);  // the terminator included
    FOld.resize(units > 0 ? units - 1 : 0);
  }
  EXPECT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, subKey.c_str(), name.c_str(), REG_SZ, value.c_str(),
                                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))));
}

TUserRegistryString::~TUserRegistryString() {
  if (FHadValue) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, FSubKey.c_str(), FName.c_str(), REG_SZ, FOld.c_str(),
                      static_cast<DWORD>((FOld.size() + 1) * sizeof(wchar_t)));
  } else {
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, FSubKey.c_str(), FName.c_str());
  }
}
