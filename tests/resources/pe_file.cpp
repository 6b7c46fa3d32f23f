#include "pe_file.h"

#include <cstring>

#include "unique_handle.h"

namespace {

// Copies a header out of the byte buffer: the buffer guarantees no alignment.
template <typename T>
bool CopyAt(const std::vector<BYTE>& bytes, std::size_t offset, T& out) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
  std::memcpy(&out, bytes.data() + offset, sizeof(T));
  return true;
}

std::optional<std::vector<BYTE>> ReadWholeFile(const std::wstring& path) {
  TFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart > 256 * 1024 * 1024) return std::nullopt;
  std::vector<BYTE> bytes(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

std::optional<TPeFile> TPeFile::Read(const std::wstring& path, std::string& error) {
  std::optional<std::vector<BYTE>> bytes = ReadWholeFile(path);
  if (!bytes) {
    error = "cannot read the file, error " + std::to_string(::GetLastError());
    return std::nullopt;
  }
  TPeFile pe;
  pe.FBytes = std::move(*bytes);
  IMAGE_DOS_HEADER dos{};
  if (!CopyAt(pe.FBytes, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0) {
    error = "no MZ header";
    return std::nullopt;
  }
  const auto ntOffset = static_cast<std::size_t>(dos.e_lfanew);
  DWORD signature = 0;
  if (!CopyAt(pe.FBytes, ntOffset, signature) || signature != IMAGE_NT_SIGNATURE) {
    error = "no PE signature";
    return std::nullopt;
  }
  const std::size_t fileOffset = ntOffset + sizeof(DWORD);
  if (!CopyAt(pe.FBytes, fileOffset, pe.FFile)) {
    error = "file header cut short";
    return std::nullopt;
  }
  const std::size_t optionalOffset = fileOffset + sizeof(IMAGE_FILE_HEADER);
  if (pe.FFile.SizeOfOptionalHeader < sizeof(IMAGE_OPTIONAL_HEADER32) ||
      !CopyAt(pe.FBytes, optionalOffset, pe.FOptional) || pe.FOptional.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
    error = "no PE32 optional header";
    return std::nullopt;
  }
  std::size_t sectionOffset = optionalOffset + pe.FFile.SizeOfOptionalHeader;
  for (WORD i = 0; i < pe.FFile.NumberOfSections; ++i, sectionOffset += sizeof(IMAGE_SECTION_HEADER)) {
    IMAGE_SECTION_HEADER section{};
    if (!CopyAt(pe.FBytes, sectionOffset, section)) {
      error = "section table cut short";
      return std::nullopt;
    }
    pe.FSections.push_back(section);
  }
  return pe;
}

IMAGE_DATA_DIRECTORY TPeFile::Directory(unsigned index) const {
  if (index >= FOptional.NumberOfRvaAndSizes || index >= IMAGE_NUMBEROF_DIRECTORY_ENTRIES) return {};
  return FOptional.DataDirectory[index];
}

const BYTE* TPeFile::AtRva(DWORD rva, DWORD size) const {
  for (const IMAGE_SECTION_HEADER& s : FSections) {
    if (rva < s.VirtualAddress) continue;
    const DWORD into = rva - s.VirtualAddress;
    if (into > s.SizeOfRawData || s.SizeOfRawData - into < size) continue;
    const std::size_t offset = static_cast<std::size_t>(s.PointerToRawData) + into;
    if (offset > FBytes.size() || FBytes.size() - offset < size) return nullptr;
    return FBytes.data() + offset;
  }
  return nullptr;
}

std::optional<std::string> TPeFile::StringAt(DWORD rva) const {
  std::string out;
  for (DWORD at = rva;; ++at) {
    const BYTE* c = AtRva(at, 1);
    if (!c) return std::nullopt;
    if (*c == 0) return out;
    out += static_cast<char>(*c);
  }
}

std::optional<std::vector<TImportedDll>> TPeFile::Imports(std::string& error) const {
  std::vector<TImportedDll> dlls;
  const IMAGE_DATA_DIRECTORY dir = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
  if (dir.VirtualAddress == 0) return dlls;
  for (DWORD at = dir.VirtualAddress;; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const BYTE* raw = AtRva(at, sizeof(IMAGE_IMPORT_DESCRIPTOR));
    if (!raw) {
      error = "import descriptors run out of their section";
      return std::nullopt;
    }
    IMAGE_IMPORT_DESCRIPTOR desc{};
    std::memcpy(&desc, raw, sizeof desc);
    if (desc.Name == 0 && desc.FirstThunk == 0) break;  // the all-zero terminator
    TImportedDll dll;
    std::optional<std::string> name = StringAt(desc.Name);
    if (!name) {
      error = "an import descriptor's DLL name lies outside the file";
      return std::nullopt;
    }
    dll.Name = *name;
    // The lookup table keeps the names even after binding overwrites the address table.
    const DWORD lookup = desc.OriginalFirstThunk != 0 ? desc.OriginalFirstThunk : desc.FirstThunk;
    for (DWORD thunkAt = lookup;; thunkAt += sizeof(DWORD)) {
      const BYTE* thunkRaw = AtRva(thunkAt, sizeof(DWORD));
      if (!thunkRaw) {
        error = "the lookup table of " + dll.Name + " runs out of its section";
        return std::nullopt;
      }
      DWORD thunk = 0;
      std::memcpy(&thunk, thunkRaw, sizeof thunk);
      if (thunk == 0) break;
      if (thunk & IMAGE_ORDINAL_FLAG32) {
        // Not "#" + a temporary: for that GCC 12 at -O3 (Release) reports a
        // false -Wrestrict overlap inside libstdc++.
        std::string ordinal = "#";
        ordinal += std::to_string(thunk & 0xFFFF);
        dll.Functions.push_back(std::move(ordinal));
        continue;
      }
      std::optional<std::string> function = StringAt(thunk + sizeof(WORD));  // after the hint
      if (!function) {
        error = "an imported name of " + dll.Name + " lies outside the file";
        return std::nullopt;
      }
      dll.Functions.push_back(*function);
    }
    dlls.push_back(std::move(dll));
  }
  return dlls;
}
