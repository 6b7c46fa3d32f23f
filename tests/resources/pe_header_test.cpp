// The built program's PE headers, parsed from the file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "exe_under_test.h"
#include "pe_file.h"

namespace {

class PeHeaders : public ::testing::Test {
protected:
  std::optional<TPeFile> Pe;

  DWORD Flag(DWORD mask) const { return Pe->FileHeader().Characteristics & mask; }

  void SetUp() override {
    std::string error;
    Pe = TPeFile::Read(ExeUnderTest(), error);
    ASSERT_TRUE(Pe) << error;
  }
};

TEST_F(PeHeaders, ThirtyTwoBitWindowsGuiProgram) {
  struct Case {
    const char* field;
    DWORD got, want;
  };
  const Case cases[] = {
      {"Machine (i386)", Pe->FileHeader().Machine, IMAGE_FILE_MACHINE_I386},
      {"Magic (PE32)", Pe->OptionalHeader().Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC},
      {"Subsystem (Windows GUI)", Pe->OptionalHeader().Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI},
      {"executable image", Flag(IMAGE_FILE_EXECUTABLE_IMAGE), IMAGE_FILE_EXECUTABLE_IMAGE},
      {"not a DLL", Flag(IMAGE_FILE_DLL), 0},
      // Made for Windows 7, the oldest system the program supports: 6.1. Windows 7
      // refuses a higher subsystem version, and a lower one tells the system to
      // treat the program as one made for an older Windows.
      {"MajorSubsystemVersion", Pe->OptionalHeader().MajorSubsystemVersion, 6},
      {"MinorSubsystemVersion", Pe->OptionalHeader().MinorSubsystemVersion, 1},
      {"MajorOperatingSystemVersion", Pe->OptionalHeader().MajorOperatingSystemVersion, 6},
      {"MinorOperatingSystemVersion", Pe->OptionalHeader().MinorOperatingSystemVersion, 1},
      // The stack of the main thread and of every thread started with the
      // default size: GNU ld's 2 MiB, whichever linker made the exe.
      {"SizeOfStackReserve", Pe->OptionalHeader().SizeOfStackReserve, 2u << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(c.want, c.got);
  }
}

TEST_F(PeHeaders, TerminalServerAwareDepCompatibleRandomBase) {
  const WORD want = IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE | IMAGE_DLLCHARACTERISTICS_NX_COMPAT |
                    IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE;
  EXPECT_EQ(want, Pe->OptionalHeader().DllCharacteristics)
      << "got 0x" << std::hex << Pe->OptionalHeader().DllCharacteristics;
}

// A link time stamp would make two builds of the same sources differ.
TEST_F(PeHeaders, NoLinkTimeStamp) {
  EXPECT_EQ(0u, Pe->FileHeader().TimeDateStamp) << "got 0x" << std::hex << Pe->FileHeader().TimeDateStamp;
}

// A random base is only possible if the relocations are still in the file.
TEST_F(PeHeaders, RelocationsKept) {
  EXPECT_EQ(0u, Flag(IMAGE_FILE_RELOCS_STRIPPED));
  const IMAGE_DATA_DIRECTORY relocs = Pe->Directory(IMAGE_DIRECTORY_ENTRY_BASERELOC);
  EXPECT_NE(0u, relocs.VirtualAddress);
  EXPECT_GT(relocs.Size, sizeof(IMAGE_BASE_RELOCATION)) << "at least one block with entries";
  EXPECT_TRUE(Pe->AtRva(relocs.VirtualAddress, relocs.Size)) << "the directory lies in the file";
}

// Every section starts on a page of the file as well as of memory, so that
// the loader can map it from the file: Wine reads a section that starts
// elsewhere into private memory, and so the whole exe would count against
// the process's private bytes.
TEST_F(PeHeaders, SectionsStartOnFilePages) {
  constexpr DWORD kPage = 0x1000;
  EXPECT_EQ(kPage, Pe->OptionalHeader().SectionAlignment);
  EXPECT_EQ(kPage, Pe->OptionalHeader().FileAlignment);
  for (const IMAGE_SECTION_HEADER& section : Pe->Sections()) {
    const char* const name = reinterpret_cast<const char*>(section.Name);
    SCOPED_TRACE(std::string(name, strnlen(name, IMAGE_SIZEOF_SHORT_NAME)));
    if (section.SizeOfRawData != 0) {
      EXPECT_EQ(0u, section.PointerToRawData % kPage) << "at 0x" << std::hex << section.PointerToRawData;
    }
  }
}

}  // namespace
