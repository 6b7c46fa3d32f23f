// The rig's reading of the stand-in's records while a rename still holds
// one: MoveFileW may rename through a handle of its own, opened for delete
// access and closed only after the new name is there. No run of the stand-in
// meets that moment on purpose, so the test makes it: a record held for
// delete access, as the rename holds it, must still be read.
#include <gtest/gtest.h>

#include "record_format.h"
#include "unique_handle.h"
#include "varnel_rig.h"

namespace e2e {
namespace {

TEST(RigRecords, ReadsARecordThatARenameHoldsForDelete) {
  TVarnelRig rig(L"Tool.exe", false);
  const std::wstring path = rig.RecordDirectory() + L"held" VARNEL_E2E_RECORD_SUFFIX;
  // The fields as record_format.h lays them out, each ended by a NUL (the
  // last by the literal's own).
  static const wchar_t kRecord[] =
      L"\"C:\\app\\Tool-Renamed.exe\" /x\0C:\\work\0C:\\app\\Tool-Renamed.exe\0"
      L"1\0"
      L"5";
  {
    TFileHandle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file) << "error " << ::GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(file.Get(), kRecord, sizeof kRecord, &written, nullptr));
    ASSERT_EQ(sizeof kRecord, written);
  }

  // The rename's handle: delete access, everything shared.
  TFileHandle held(::CreateFileW(path.c_str(), DELETE | SYNCHRONIZE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held) << "error " << ::GetLastError();
  // The case is real only if a reader that does not share delete is refused
  // meanwhile, as Windows refuses it.
  {
    TFileHandle unshared(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const DWORD error = ::GetLastError();
    ASSERT_FALSE(unshared) << "an open without FILE_SHARE_DELETE got through";
    ASSERT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), error);
  }

  const std::vector<TRecord> records = rig.Records();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(L"\"C:\\app\\Tool-Renamed.exe\" /x", records[0].CommandLine);
  EXPECT_EQ(L"C:\\work", records[0].CurrentDirectory);
  EXPECT_EQ(L"C:\\app\\Tool-Renamed.exe", records[0].ModulePath);
  EXPECT_TRUE(records[0].UsesShowWindow);
  EXPECT_EQ(SW_SHOW, records[0].ShowWindow);
}

}  // namespace
}  // namespace e2e
