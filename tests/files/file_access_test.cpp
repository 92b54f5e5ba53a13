/*
 * Exercises the POSIX file helpers and the file host built on them. It covers which paths count as
 * existing files, whole-file reads and the reasons they fail with, and the choice of temporary
 * directory from TMPDIR. It also covers the host's save-file read and write and the engine texts
 * the host throws. Last come whole-file writes that fail without leaving a partial file. Every
 * fixture test works in a fresh directory and names its files as `dir` plus a name, and
 * RecordingFileHost collects the host's diagnostics.
 */
#include "files/file_access.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "files/file_error.h"
#include "files/file_host.h"
#include "files_fixture.h"

namespace washi {
namespace {

using FileAccessTest = testing::TempDirectory;

// Links are followed: a link to a regular file counts as existing, while a dangling link, a folder
// or a missing name does not.
TEST_F(FileAccessTest, OnlyRegularFilesExist) {
  Put("block.dat", {1, 2, 3});
  ASSERT_EQ(::mkdir((dir + "folder").c_str(), 0700), 0);
  ASSERT_EQ(::symlink((dir + "block.dat").c_str(), (dir + "link").c_str()), 0);
  ASSERT_EQ(::symlink((dir + "gone").c_str(), (dir + "dangling").c_str()), 0);
  struct Case {
    const char* name;
    bool exists;
  };
  const Case cases[] = {
      {"block.dat", true}, {"folder", false}, {"link", true}, {"dangling", false}, {"gone", false}};
  for (const Case& test : cases) EXPECT_EQ(files::FileExists(dir + test.name), test.exists) << test.name;
}

TEST_F(FileAccessTest, ReadWholeFileGivesEveryByte) {
  std::vector<uint8_t> bytes(200000);
  // Multiplying i by 7 and truncating to a byte gives a pattern where a dropped or misplaced
  // stretch of bytes would show.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  Put("big.dat", bytes);
  Put("empty.dat", {});
  EXPECT_EQ(files::ReadWholeFile(dir + "big.dat"), bytes);
  EXPECT_TRUE(files::ReadWholeFile(dir + "empty.dat").empty());
}

// The missing file's reason is the system's text. The folder and pipe reasons are the helper's own
// lower-case words; compare the system's "Is a directory" in the write test below.
TEST_F(FileAccessTest, FilesThatCannotBeReadAreNamedWithTheReason) {
  ASSERT_EQ(::mkdir((dir + "folder").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((dir + "pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {{"missing.dat", "No such file or directory"},
                        {"folder", "is a directory"},
                        {"pipe", "is not a regular file"}};
  for (const Case& test : cases) {
    const std::string path = dir + test.name;
    try {
      files::ReadWholeFile(path);
      ADD_FAILURE() << test.name << " was read";
    } catch (const FileError& error) {
      EXPECT_EQ(error.Action(), FileAction::Read);
      EXPECT_EQ(error.Path(), path);
      EXPECT_EQ(error.Reason(), test.reason);
      // what() joins "cannot read ", the path, ": " and the reason.
      EXPECT_EQ(std::string(error.what()), "cannot read " + path + ": " + test.reason);
    }
  }
}

// SystemTempDir uses TMPDIR when it is set and non-empty, otherwise "/tmp/". It adds a '/' only
// when one is missing, so "/scratch/" is not doubled.
TEST(TempDirectory, ComesFromTmpdirOrIsTmp) {
  const char* saved = std::getenv("TMPDIR");
  // The old value is copied out because a later setenv may overwrite the string getenv returned.
  const std::optional<std::string> restore = saved ? std::optional<std::string>(saved) : std::nullopt;
  struct Case {
    const char* tmpdir;  // nullptr: unset
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, "/tmp/"}, {"", "/tmp/"}, {"/var/tmp", "/var/tmp/"}, {"/scratch/", "/scratch/"}};
  for (const Case& test : cases) {
    if (test.tmpdir) {
      ::setenv("TMPDIR", test.tmpdir, 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    EXPECT_EQ(files::SystemTempDir(), test.expected) << (test.tmpdir ? test.tmpdir : "(unset)");
  }
  if (restore) {
    ::setenv("TMPDIR", restore->c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

// The host adds the missing trailing '/' to both folders it is given.
TEST_F(FileAccessTest, FileHostAddsSeparatorsAndReportsAnUnusableSaveFile) {
  testing::RecordingFileHost host("/games/demo", dir.substr(0, dir.size() - 1));
  EXPECT_EQ(host.ExeDir(), "/games/demo/");
  EXPECT_EQ(host.TempDir(), dir);

  uint8_t data[MemoStoreSize] = {};
  // With no save file yet, the read fails and reports nothing.
  EXPECT_FALSE(host.ReadSaveFile(data));
  EXPECT_TRUE(host.diagnostics.empty()) << "a missing file is no news";

  // A 100-byte file is too short for the memo store, so the read fails and its one diagnostic
  // gives the size.
  Put("ユーザー情報.ico", std::vector<uint8_t>(100, 1));
  EXPECT_FALSE(host.ReadSaveFile(data));
  ASSERT_EQ(host.diagnostics.size(), 1u);
  EXPECT_NE(host.diagnostics[0].find("100 bytes"), std::string::npos) << host.diagnostics[0];

  data[5] = 42;
  // Writing replaces the short file, so the next read succeeds and returns the byte written.
  host.WriteSaveFile(data);
  uint8_t back[MemoStoreSize] = {};
  EXPECT_TRUE(host.ReadSaveFile(back));
  EXPECT_EQ(back[5], 42);
}

// The engine shows what its host throws in the error box: the file-open text
// for reads, the write text for saves, each with the reason.
TEST_F(FileAccessTest, FileHostSpeaksTheEnginesTextsWhenAFileFails) {
  // Neither the "game" folder nor the "gone" folder exists, so both the block read and the save
  // write fail.
  testing::RecordingFileHost host(dir + "game", dir + "gone");
  const std::string block = dir + "game/Block/DIV0/Block3.dat";
  const std::string save = dir + "gone/ユーザー情報.ico";
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string expected;
  };
  uint8_t data[MemoStoreSize] = {};
  uint8_t buffer[16] = {};
  // The save case fixes only the text up to " (", so the system's reason for the failed write is
  // not pinned down.
  const Case cases[] = {
      {"a missing block", [&] { host.ReadBlock(3, buffer); },
       FileOpenErrorText(block) + " (No such file or directory)"},
      {"a save into a missing folder", [&] { host.WriteSaveFile(data); }, FileWriteErrorText(save) + " ("},
  };
  for (const Case& test : cases) {
    try {
      test.act();
      ADD_FAILURE() << test.what << ": no error";
    } catch (const EngineError& error) {
      // Only the first expected.size() characters of what() are compared.
      EXPECT_EQ(std::string(error.what()).substr(0, test.expected.size()), test.expected) << test.what;
    }
  }
}

}  // namespace
}  // namespace washi

namespace washi {
namespace {

using WholeFileWriteTest = testing::TempDirectory;

// Each failure names the system's reason for the step that failed: never
// the "Success" that errno says once a later call has cleared it.
TEST_F(WholeFileWriteTest, FailuresSayWhyAndLeaveNoHalfFile) {
  // "taken" must come through the CreateNew attempt unchanged, as the final check confirms.
  Put("taken", {9});
  ASSERT_EQ(::mkdir((dir + "folder").c_str(), 0700), 0);
  const std::vector<uint8_t> bytes(100000, 7);
  struct Case {
    const char* what;
    std::string path;
    files::WriteMode mode;
    const char* reason;
  };
  // These reasons are the system's texts for a missing path, a directory and an existing file.
  const Case cases[] = {
      {"a folder that is not there", dir + "missing/file", files::WriteMode::Replace, "No such file or directory"},
      {"a folder in the way", dir + "folder", files::WriteMode::Replace, "Is a directory"},
      {"a new file where one stands", dir + "taken", files::WriteMode::CreateNew, "File exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      files::WriteWholeFile(c.path, bytes, c.mode);
      ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_EQ(message.find("Success"), std::string::npos) << message;
    }
  }
  EXPECT_EQ(files::ReadWholeFile(dir + "taken"), std::vector<uint8_t>{9}) << "a file that stood is kept";
}

// A write that fails half way (here: past the largest file the process may
// write) says so, and the half-written file goes.
TEST_F(WholeFileWriteTest, AWriteCutShortIsAnErrorAndLeavesNoFile) {
  // The soft RLIMIT_FSIZE is lowered to 4096 bytes, so writing past that fails with EFBIG.
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  small.rlim_cur = 4096;
  // SIGXFSZ is ignored before the limit is lowered, because its default action would end the test
  // process.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  try {
    files::WriteWholeFile(dir + "big", std::vector<uint8_t>(100000, 7));
  } catch (const FileError& error) {
    message = error.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_NE(message.find("File too large"), std::string::npos) << message;
  // The partly written file must have been removed.
  EXPECT_FALSE(files::FileExists(dir + "big"));
}

// Four old bytes are overwritten by two new ones, and exactly those two are read back, with no old
// tail left.
TEST_F(WholeFileWriteTest, WritesTheWholeFileOverWhatStood) {
  Put("page.txt", {1, 2, 3, 4});
  const std::vector<uint8_t> bytes = {5, 6};
  files::WriteWholeFile(dir + "page.txt", bytes);
  EXPECT_EQ(files::ReadWholeFile(dir + "page.txt"), bytes);
}

// An errno of 0 gets a fixed sentence rather than the system's "Success".
TEST(ErrorText, NoErrorIsNoSuccess) {
  EXPECT_EQ(files::ErrorText(0), "the system gave no reason");
  EXPECT_EQ(files::ErrorText(ENOENT), "No such file or directory");
}

}  // namespace
}  // namespace washi
