/*
 * Tests for the save file, kept under one fixed name in the given folder. A save is written as a
 * 16,384-byte file private to its owner, with the memo data at byte 8192, and no temporary file is
 * left beside it. Reading refuses a symbolic link, and anything else at the name that cannot hold
 * the memo data counts as missing: it gets a warning naming the path, and both the file and the
 * caller's buffer are left untouched. A save that fails throws a FileError naming the file and
 * leaves the previous save whole.
 */
#include "files/save_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "files/file_error.h"
#include "files_fixture.h"
#include "format/save_file_image.h"

namespace washi {
namespace {

using SaveFileTest = testing::TempDirectory;

// Fills a memo-sized buffer from each byte's index and a seed, so saves made from different seeds
// differ. With seed 7, byte 0 is 7, byte 1 is 20, and byte 20 is 267, which wraps to 11.
struct MemoData {
  uint8_t bytes[MemoStoreSize];
  explicit MemoData(uint8_t seed) {
    for (uint32_t i = 0; i < MemoStoreSize; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + seed);
  }
};

TEST_F(SaveFileTest, RoundTripWritesASixteenKilobyteIconPrivateToItsOwner) {
  const mode_t oldMask = ::umask(0);  // the file must be private whatever the umask allows
  const MemoData data(7);
  files::WriteSaveFile(dir, data.bytes);
  ::umask(oldMask);

  // The save name is fixed inside the folder, whatever is saved.
  const std::string path = dir + "ユーザー情報.ico";
  EXPECT_EQ(files::SaveFilePath(dir), path);
  const std::vector<uint8_t> file = Contents(path);
  ASSERT_EQ(file.size(), 16384u);
  // Only the first six bytes of the header are checked, against a fixed pattern.
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 6), std::vector<uint8_t>({0, 0, 1, 0, 1, 0}));
  // The memo data sits whole at byte 8192 of the 16,384.
  EXPECT_TRUE(std::equal(std::begin(data.bytes), std::end(data.bytes), file.begin() + 8192));
  struct stat status {};
  // lstat rather than stat, so that a link at the name could not pass as a regular file.
  ASSERT_EQ(::lstat(path.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777, 0600u);

  uint8_t back[MemoStoreSize] = {};
  std::string warning;
  ASSERT_TRUE(files::ReadSaveFile(dir, back, warning));
  EXPECT_TRUE(warning.empty()) << warning;
  EXPECT_TRUE(std::equal(std::begin(data.bytes), std::end(data.bytes), std::begin(back)));
  EXPECT_EQ(Entries().size(), 1u) << "no temporary file is left beside it";
}

TEST_F(SaveFileTest, ASecondSaveReplacesTheFirstWhole) {
  files::WriteSaveFile(dir, MemoData(1).bytes);
  const MemoData second(2);
  // Saving again over an existing save must leave only the second save's data and a single entry.
  files::WriteSaveFile(dir, second.bytes);
  uint8_t back[MemoStoreSize] = {};
  std::string warning;
  ASSERT_TRUE(files::ReadSaveFile(dir, back, warning));
  EXPECT_TRUE(std::equal(std::begin(second.bytes), std::end(second.bytes), std::begin(back)));
  EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(SaveFileTest, WritingReplacesASymbolicLinkAtTheNameAndLeavesItsTargetAlone) {
  const std::vector<uint8_t> victim = {'k', 'e', 'e', 'p'};
  Put("victim", victim);
  const std::string path = files::SaveFilePath(dir);
  // The save name starts out as a link to an unrelated file that must survive the write.
  ASSERT_EQ(::symlink((dir + "victim").c_str(), path.c_str()), 0);

  files::WriteSaveFile(dir, MemoData(3).bytes);

  // The target's four bytes are unchanged, so the write did not go through the link.
  EXPECT_EQ(Contents(dir + "victim"), victim);
  struct stat status {};
  ASSERT_EQ(::lstat(path.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode)) << "the link itself was replaced by the save file";
  EXPECT_EQ(status.st_size, 16384);
}

TEST_F(SaveFileTest, ReadingDoesNotFollowASymbolicLinkAtTheName) {
  // A good save file elsewhere, reached only through the link.
  const SaveFileImage image = BuildSaveFileImage(MemoData(4).bytes);
  Put("elsewhere.ico", std::vector<uint8_t>(image.begin(), image.end()));
  const std::string path = files::SaveFilePath(dir);
  ASSERT_EQ(::symlink((dir + "elsewhere.ico").c_str(), path.c_str()), 0);

  uint8_t data[MemoStoreSize] = {};
  std::string warning;
  // The read fails even though the link's target is a good save, and the warning names the path
  // and says it is a symbolic link.
  EXPECT_FALSE(files::ReadSaveFile(dir, data, warning));
  EXPECT_NE(warning.find(path), std::string::npos) << warning;
  EXPECT_NE(warning.find("symbolic link"), std::string::npos) << warning;
  // The buffer was zeroed first, so all zeros shows that nothing was copied in.
  EXPECT_TRUE(std::all_of(std::begin(data), std::end(data), [](uint8_t b) { return b == 0; }));
}

TEST_F(SaveFileTest, MissingFileReadsAsNoFileWithoutAWarning) {
  uint8_t data[MemoStoreSize];
  // The 0x5A fill shows that a missing file leaves the caller's data untouched.
  std::fill(std::begin(data), std::end(data), 0x5A);
  std::string warning = "stale";
  EXPECT_FALSE(files::ReadSaveFile(dir, data, warning));
  // The warning was preset to "stale", so this shows the read clears it when nothing is there.
  EXPECT_TRUE(warning.empty()) << warning;
  EXPECT_TRUE(std::all_of(std::begin(data), std::end(data), [](uint8_t b) { return b == 0x5A; }));
  // A folder that does not exist reads the same way as a missing file.
  EXPECT_FALSE(files::ReadSaveFile(dir + "no-such-directory/", data, warning));
}

TEST_F(SaveFileTest, WhatCannotBeASaveFileCountsAsMissingWithAWarningAndIsLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    const char* warns;
  };
  // Builds a case that puts a file of the given size, filled with 0x33, at the save name; it
  // ignores the path it is passed.
  auto fileOfSize = [this](size_t size) {
    return [this, size](const std::string&) { Put("ユーザー情報.ico", std::vector<uint8_t>(size, 0x33)); };
  };
  // Each size lies below 12,800 bytes, the 8192-byte offset plus the memo data that the next test
  // reads from a file of exactly that length.
  const Case cases[] = {
      {"empty file", fileOfSize(0), "0 bytes"},
      {"icon part only", fileOfSize(2238), "2238 bytes"},
      {"one byte short of the memo data", fileOfSize(12799), "12799 bytes"},
      {"a directory", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); },
       "regular file"},
      {"a named pipe, which must not hang the read",
       [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "regular file"},
      {"a dangling symbolic link",
       [](const std::string& path) { ASSERT_EQ(::symlink("/nonexistent/washi", path.c_str()), 0); },
       "symbolic link"},
  };
  for (const Case& test : cases) {
    std::filesystem::remove_all(dir + "ユーザー情報.ico");
    const std::string path = files::SaveFilePath(dir);
    test.make(path);
    struct stat before {};
    // The entry is recorded before the read, so it can be checked afterwards for removal or
    // change.
    ASSERT_EQ(::lstat(path.c_str(), &before), 0) << test.what;
    uint8_t data[MemoStoreSize];
    std::fill(std::begin(data), std::end(data), 0x5A);
    std::string warning;
    EXPECT_FALSE(files::ReadSaveFile(dir, data, warning)) << test.what;
    EXPECT_NE(warning.find(path), std::string::npos) << test.what << ": " << warning;
    EXPECT_NE(warning.find(test.warns), std::string::npos) << test.what << ": " << warning;
    // The caller's 0x5A fill survives, so a rejected file never partly fills the buffer.
    EXPECT_TRUE(std::all_of(std::begin(data), std::end(data), [](uint8_t b) { return b == 0x5A; }))
        << test.what;
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0) << test.what << ": the reader removed it";
    EXPECT_EQ(after.st_mode, before.st_mode) << test.what;
    EXPECT_EQ(after.st_size, before.st_size) << test.what;
  }
}

TEST_F(SaveFileTest, AFileLongEnoughForTheMemoDataIsReadWhateverElseItHolds) {
  // The file holds only zeros apart from the memo bytes, each being its index XOR 0xA5; it has no
  // header and is shorter than a full save.
  std::vector<uint8_t> file(12800, 0);
  for (uint32_t i = 0; i < MemoStoreSize; ++i) file[8192 + i] = static_cast<uint8_t>(i ^ 0xA5);
  Put("ユーザー情報.ico", file);
  uint8_t data[MemoStoreSize] = {};
  std::string warning;
  ASSERT_TRUE(files::ReadSaveFile(dir, data, warning));
  // The first byte gives 0 XOR 0xA5 = 0xA5, and the last checks the end of the range.
  EXPECT_EQ(data[0], 0xA5);
  EXPECT_EQ(data[MemoStoreSize - 1], static_cast<uint8_t>((MemoStoreSize - 1) ^ 0xA5));
}

// Each way a save can fail: the error names the file, the previous save is
// intact, and no temporary file is left behind.
TEST_F(SaveFileTest, AFailedSaveKeepsThePreviousFileAndReportsAnError) {
  struct Case {
    const char* what;
    std::function<bool(const std::string& dir)> breakIt;  // false: cannot be arranged here
    std::function<void(const std::string& dir)> repair;
    bool previousFile;
  };
  // Kept so that the file-size case's repair can put the limit back for later cases and tests.
  rlimit oldLimit{};
  ::getrlimit(RLIMIT_FSIZE, &oldLimit);
  const Case cases[] = {
      {"directory not writable",
       [](const std::string& d) {
         ::chmod(d.c_str(), 0500);
         return ::geteuid() != 0;  // the superuser writes anyway
       },
       [](const std::string& d) { ::chmod(d.c_str(), 0700); }, true},
      {"the disk takes only 4096 bytes more",
       [](const std::string&) {
         ::signal(SIGXFSZ, SIG_IGN);
         rlimit current{};
         ::getrlimit(RLIMIT_FSIZE, &current);
         // The soft limit drops to 4096 bytes while the hard limit stays, so the 16,384-byte save
         // cannot be written.
         const rlimit small{4096, current.rlim_max};
         return ::setrlimit(RLIMIT_FSIZE, &small) == 0;
       },
       [&oldLimit](const std::string&) {
         ::setrlimit(RLIMIT_FSIZE, &oldLimit);
         ::signal(SIGXFSZ, SIG_DFL);
       },
       true},
      {"a directory stands at the name",
       [](const std::string& d) {
         const std::string path = files::SaveFilePath(d);
         // The folder at the name has an entry inside, so the save cannot replace it.
         return ::mkdir(path.c_str(), 0700) == 0 && ::mkdir((path + "/inside").c_str(), 0700) == 0;
       },
       [](const std::string&) {}, false},
  };
  const MemoData previous(9);
  const MemoData next(10);
  for (const Case& test : cases) {
    // Each case starts with nothing at the save name, then has a previous save written only where
    // the case needs one.
    std::filesystem::remove_all(files::SaveFilePath(dir));
    if (test.previousFile) files::WriteSaveFile(dir, previous.bytes);
    const std::vector<uint8_t> before = Contents(files::SaveFilePath(dir));
    // A case that cannot be arranged is repaired at once, so a half-made change does not affect
    // later cases.
    if (!test.breakIt(dir)) {
      test.repair(dir);
      std::cout << "[ SKIPPED  ] " << test.what << ": cannot be arranged for this user\n";
      continue;
    }
    // Counted after the break, so the folder placed at the name in one case is not taken for a
    // leftover.
    const size_t entriesBefore = Entries().size();
    std::string message;
    try {
      files::WriteSaveFile(dir, next.bytes);
    } catch (const FileError& error) {
      message = error.what();
    }
    // Repaired before the checks, so the file and folder can be read again under the normal limit
    // and permissions.
    test.repair(dir);
    // If the save threw nothing, the message stays empty and this check fails.
    EXPECT_NE(message.find(files::SaveFilePath(dir)), std::string::npos) << test.what << ": " << message;
    if (test.previousFile) {
      EXPECT_EQ(Contents(files::SaveFilePath(dir)), before) << test.what;
    }
    EXPECT_EQ(Entries().size(), entriesBefore) << test.what << ": a temporary file was left behind";
  }
}

TEST_F(SaveFileTest, ASaveIntoAMissingDirectoryNamesTheFile) {
  // The folder was never created, so the save fails, and its error must give the full name of the
  // save file inside it.
  const std::string missing = dir + "gone/";
  try {
    files::WriteSaveFile(missing, MemoData(1).bytes);
    FAIL() << "no error";
  } catch (const FileError& error) {
    EXPECT_NE(std::string(error.what()).find(missing + "ユーザー情報.ico"), std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace washi
