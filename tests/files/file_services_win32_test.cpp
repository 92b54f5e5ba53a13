// The Win32 file services: Japanese names at every call, whole reads that
// refuse folders and devices, the save file replaced whole and never read
// through a link, and leftovers of killed saves removed unless a save holds
// them.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "files/file_access.h"
#include "files/file_error.h"
#include "files/save_file.h"
#include "files/save_folder.h"
#include "files/utf8_path.h"
#include "files/wide_text_win32.h"
#include "tests/support/temp_directory.h"

namespace washi::files {
namespace {

class Win32Files : public testing::TempDirectory {
 protected:
  // Writes through OpenCFile so that UTF-8 names reach Windows intact. An ASSERT failure here
  // returns only from this helper.
  void PutBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = OpenCFile(path, "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  // Lists the fresh directory's entry names, converted back to UTF-8, in the iterator's order;
  // callers sort when order matters.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Utf8Path(dir)))
      names.push_back(Utf8Text(entry.path().filename()));
    return names;
  }
};

// Each text, including the empty one and one written as escaped bytes, must survive the round trip
// through UTF-16.
TEST_F(Win32Files, TextsCrossTheUtf16BoundaryUnchanged) {
  for (const std::string text : {"", "plain", "ユーザー情報.ico", "出力/フォルダ", "\xF0\x9F\x8E\xB4"}) {
    EXPECT_EQ(Narrow(Widen(text)), text);
  }
  // The three-byte UTF-8 character becomes a single UTF-16 unit.
  EXPECT_EQ(Widen("情"), std::wstring(L"\u60C5"));
}

TEST_F(Win32Files, JapaneseNamesAreReadWrittenAndFound) {
  const std::string folder = dir + "出力/";
  ASSERT_FALSE(IsDirectory(folder));
  // MakePrivateFolders also creates the missing parent folder, "出力".
  MakePrivateFolders(folder + "下/");
  EXPECT_TRUE(IsDirectory(folder + "下"));
  PutBytes(folder + "ファイル.dat", {1, 2, 3});
  EXPECT_TRUE(FileExists(folder + "ファイル.dat"));
  // A folder is not a file to FileExists.
  EXPECT_FALSE(FileExists(folder + "下"));
  EXPECT_EQ(ReadWholeFile(folder + "ファイル.dat"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(Win32Files, WhatIsNotARegularFileIsRefusedByName) {
  MakePrivateFolders(dir + "folder/");
  struct Case {
    std::string path;
    std::string reasonStart;
  };
  // "NUL" is the Windows device name. The missing file's expected start is empty, so any non-empty
  // reason passes.
  for (const Case& test : {Case{dir + "folder", "is a directory"}, Case{"NUL", "is not a regular file"},
                           Case{dir + "none.dat", ""}}) {
    try {
      ReadWholeFile(test.path);
      ADD_FAILURE() << test.path << " was read";
    } catch (const FileError& error) {
      EXPECT_EQ(error.Path(), test.path);
      EXPECT_FALSE(error.Reason().empty());
      EXPECT_TRUE(error.Reason().starts_with(test.reasonStart)) << error.Reason();
    }
  }
}

// Saving twice checks that the second save replaces the first. The read must match the second
// memo, and no temporary may remain.
TEST_F(Win32Files, TheSaveFileIsReplacedWholeAndReadBack) {
  uint8_t memo[MemoStoreSize] = {};
  for (size_t i = 0; i < MemoStoreSize; ++i) memo[i] = static_cast<uint8_t>(i * 7);
  WriteSaveFile(dir, memo);
  memo[0] = 99;
  WriteSaveFile(dir, memo);
  uint8_t read[MemoStoreSize] = {};
  std::string warning;
  ASSERT_TRUE(ReadSaveFile(dir, read, warning));
  EXPECT_EQ(warning, "");
  EXPECT_EQ(std::vector<uint8_t>(read, read + MemoStoreSize),
            std::vector<uint8_t>(memo, memo + MemoStoreSize));
  // Nothing but the save file is left in the folder.
  EXPECT_EQ(Names(), std::vector<std::string>{"ユーザー情報.ico"});
}

// A missing save file fails quietly; a short file, and then a folder at the save path, each fail
// with a warning.
TEST_F(Win32Files, WhatCannotBeASaveFileStartsAnEmptyMemoStore) {
  uint8_t memo[MemoStoreSize] = {};
  std::string warning;
  EXPECT_FALSE(ReadSaveFile(dir, memo, warning));
  EXPECT_EQ(warning, "") << "no file is no warning";
  PutBytes(SaveFilePath(dir), std::vector<uint8_t>(100, 1));
  EXPECT_FALSE(ReadSaveFile(dir, memo, warning));
  EXPECT_NE(warning.find("holds 100 bytes, too few"), std::string::npos) << warning;
  // The short file is deleted so a folder can be made at the same path.
  DeleteFileW(Widen(SaveFilePath(dir)).c_str());
  MakePrivateFolders(SaveFilePath(dir) + "/");
  EXPECT_FALSE(ReadSaveFile(dir, memo, warning));
  EXPECT_NE(warning.find("is not a regular file"), std::string::npos) << warning;
}

// Of the two unheld leftovers, the one with the six-character suffix is removed and the one with
// the longer suffix is kept. The file held open across the save is kept too.
TEST_F(Win32Files, ASaveRemovesLeftoversButNotAFileAnotherSaveHolds) {
  const std::string prefix = dir + ".ユーザー情報.ico.";
  PutBytes(prefix + "abc123", {1});
  PutBytes(prefix + "toolongname", {1});
  // Held00 stays open, with delete access, until after the save.
  const HANDLE held = CreateFileW(Widen(prefix + "Held00").c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  uint8_t memo[MemoStoreSize] = {};
  WriteSaveFile(dir, memo);
  CloseHandle(held);
  std::vector<std::string> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".ユーザー情報.ico.Held00", ".ユーザー情報.ico.toolongname",
                                             "ユーザー情報.ico"}));
}

// The first save stores 5 at memo[5]. The second, which would store 6, must fail and leave the 5
// in place, with no temporary beside it.
TEST_F(Win32Files, AFailedSaveLeavesThePreviousFileAndNoLeftover) {
  uint8_t memo[MemoStoreSize] = {};
  memo[5] = 5;
  WriteSaveFile(dir, memo);
  // Held open without sharing, the save file cannot be replaced.
  const HANDLE blocker = CreateFileW(Widen(SaveFilePath(dir)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(blocker, INVALID_HANDLE_VALUE);
  memo[5] = 6;
  EXPECT_THROW(WriteSaveFile(dir, memo), FileError);
  CloseHandle(blocker);
  uint8_t read[MemoStoreSize] = {};
  std::string warning;
  ASSERT_TRUE(ReadSaveFile(dir, read, warning));
  EXPECT_EQ(read[5], 5);
  EXPECT_EQ(Names(), std::vector<std::string>{"ユーザー情報.ico"});
}

TEST_F(Win32Files, SavesGoToTheUsersLocalApplicationData) {
  const std::optional<std::string> saves = UserGameSaveDir("C:/Games/物語/");
  ASSERT_TRUE(saves.has_value());
  EXPECT_TRUE(saves->ends_with("\\washi\\物語\\")) << *saves;
  EXPECT_TRUE(IsDirectory(saves->substr(0, saves->size() - std::string("washi\\物語\\").size()))) << *saves;
  EXPECT_TRUE(UserGameSaveDir("D:\\")->ends_with("\\washi\\root\\"));
  // The temporary folder may end in either separator, and must exist.
  EXPECT_TRUE(SystemTempDir().ends_with("\\") || SystemTempDir().ends_with("/"));
  EXPECT_TRUE(IsDirectory(SystemTempDir()));
}

}  // namespace
}  // namespace washi::files
