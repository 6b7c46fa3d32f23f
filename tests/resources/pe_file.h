#pragma once
// A 32-bit PE file read from disk and taken apart by hand: headers, sections and
// the import directory, without asking the loader.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

struct TImportedDll {
  std::string Name;
  std::vector<std::string> Functions;  // by name, or "#<ordinal>"
};

class TPeFile {
public:
  // Nothing when the file cannot be read or is no PE32 image; `error` says why.
  static std::optional<TPeFile> Read(const std::wstring& path, std::string& error);

  const IMAGE_FILE_HEADER& FileHeader() const { return FFile; }
  const IMAGE_OPTIONAL_HEADER32& OptionalHeader() const { return FOptional; }
  const std::vector<IMAGE_SECTION_HEADER>& Sections() const { return FSections; }
  IMAGE_DATA_DIRECTORY Directory(unsigned index) const;

  // The file bytes behind [rva, rva + size), or null when no section holds them all.
  const BYTE* AtRva(DWORD rva, DWORD size) const;
  // A zero-terminated 8-bit string at an RVA; nothing when it runs out of its section.
  std::optional<std::string> StringAt(DWORD rva) const;

  // The DLLs and functions of the import directory, in file order.
  std::optional<std::vector<TImportedDll>> Imports(std::string& error) const;

private:
  std::vector<BYTE> FBytes;
  IMAGE_FILE_HEADER FFile{};
  IMAGE_OPTIONAL_HEADER32 FOptional{};
  std::vector<IMAGE_SECTION_HEADER> FSections;
};
