#pragma once
// The resources of an executable, read through the loader without running it.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "test_handles.h"

// A resource type or name: either a 16-bit id or a string.
struct TResId {
  bool IsId = false;
  WORD Id = 0;
  std::wstring Name;

  static TResId FromId(WORD id);
  static TResId FromName(std::wstring name);
  static TResId From(LPCWSTR p);  // as the loader hands them out
  LPCWSTR AsParam() const;        // as the loader takes them in
  std::string Describe() const;
  bool operator==(const TResId& other) const;
};

struct TResourceEntry {
  TResId Type;
  TResId Name;
  WORD Language = 0;
};

class TResourceImage {
public:
  explicit TResourceImage(const std::wstring& path);

  bool Loaded() const { return FModule.Valid(); }
  DWORD LoadError() const { return FLoadError; }
  HMODULE Module() const { return FModule.Get(); }

  // Every resource, as EnumResourceTypes/Names/Languages list them.
  std::vector<TResourceEntry> Entries() const;
  std::vector<TResourceEntry> EntriesOfType(const TResId& type) const;
  // The data of one resource found with FindResourceExW, or nothing.
  std::optional<std::vector<BYTE>> Data(const TResId& type, const TResId& name, WORD language) const;

private:
  TModuleHandle FModule;
  DWORD FLoadError = 0;
};

std::string DescribeEntries(const std::vector<TResourceEntry>& entries);
