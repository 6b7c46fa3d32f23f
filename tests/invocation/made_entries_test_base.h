#pragma once
// A fixture base for tests that make real files and folders in a fresh
// temporary folder, by paths in "\\?\" form so that each is made exactly as
// named, whatever its length or its last character. All of it is removed
// again, the newest first, so that each folder is empty when its turn comes.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_folder.h"
#include "unique_handle.h"

class TMadeEntriesTest : public ::testing::Test {
protected:
  explicit TMadeEntriesTest(const wchar_t* stem) : FStem(stem) {}

  void SetUp() override {
    FRoot = MakeTempFolder(FStem);
    ASSERT_FALSE(FRoot.empty());
  }
  void TearDown() override {
    for (auto it = FMade.rbegin(); it != FMade.rend(); ++it) {
      if (!::DeleteFileW(it->c_str())) ::RemoveDirectoryW(it->c_str());
    }
    ::RemoveDirectoryW(FRoot.c_str());
  }
  void MakeFileAt(const std::wstring& extendedPath) {
    FMade.push_back(extendedPath);
    const TFileHandle f(
        ::CreateFileW(extendedPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(f.Valid()) << ::GetLastError();
  }
  void MakeFolderAt(const std::wstring& extendedPath) {
    FMade.push_back(extendedPath);
    ASSERT_TRUE(::CreateDirectoryW(extendedPath.c_str(), nullptr)) << ::GetLastError();
  }

  std::wstring FRoot;  // ends in a backslash

private:
  const wchar_t* FStem;
  std::vector<std::wstring> FMade;
};
