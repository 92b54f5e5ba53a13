// The reader's settings on disk: found where the base-directory convention
// puts them, written private and whole, and read so that no damaged or odd
// file stops the player.

#include "files/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/file_error.h"
#include "files/save_folder.h"
#include "tests/support/temp_directory.h"

namespace washi {
namespace {

// ConfigDir takes the two environment values as arguments. An absolute config home is used, with
// or without a trailing slash. A relative, empty or unset one falls back to home plus .config.
// Every result ends in washi/ with a trailing slash.
TEST(SettingsFolder, FollowsTheBaseDirectoryConvention) {
  struct Case {
    const char* configHome;
    const char* home;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/cfg", "/home/a", "/cfg/washi/"},
      {"/cfg/", "/home/a", "/cfg/washi/"},
      {"relative/cfg", "/home/a", "/home/a/.config/washi/"},
      {"", "/home/a", "/home/a/.config/washi/"},
      {nullptr, "/home/a", "/home/a/.config/washi/"},
  };
  for (const Case& test : cases) {
    // The null case is printed as "(unset)" because streaming a null char pointer is undefined.
    EXPECT_EQ(files::ConfigDir(test.configHome, test.home), test.expected)
        << (test.configHome ? test.configHome : "(unset)");
  }
}

using SettingsFile = testing::TempDirectory;

TEST_F(SettingsFile, IsWrittenPrivateInFoldersMadeForItAndReadBack) {
  // Neither config nor config/washi exists yet in the fresh directory, so the write must make
  // both.
  const std::string path = dir + "config/washi/" + files::SettingsFileName;
  const Settings settings{3, true, 240};
  files::WriteSettingsFile(path, settings);
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat((dir + "config/washi").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  std::vector<std::string> notes;
  EXPECT_EQ(files::ReadSettingsFile(path, notes), settings);
  EXPECT_TRUE(notes.empty());

  // Writing the defaults over existing settings must replace them whole. notes is still empty
  // after the first read, so reusing it is harmless.
  files::WriteSettingsFile(path, Settings{});
  EXPECT_EQ(files::ReadSettingsFile(path, notes), Settings{});
}

TEST_F(SettingsFile, WhatCannotBeUsedGivesTheDefaultsAndANoteNamingTheFile) {
  const std::string path = dir + files::SettingsFileName;
  struct Case {
    const char* what;
    std::function<void()> make;
    Settings expected;
    std::string note;  // the first note's ending; empty: no note
  };
  const std::vector<Case> cases = {
      {"no file", [] {}, Settings{}, ""},
      {"a folder", [&] { std::filesystem::create_directory(path); }, Settings{},
       "is not a regular file: the settings are the defaults"},
      {"a link to good settings",
       [&] {
         files::WriteSettingsFile(dir + "elsewhere", Settings{2, true, 5});
         // The target holds valid non-default settings, so getting the defaults back shows the
         // link was refused rather than followed.
         std::filesystem::create_symlink(dir + "elsewhere", path);
       },
       Settings{}, "is a symbolic link, which is not followed: the settings are the defaults"},
      {"binary noise", [&] { Put(files::SettingsFileName, {0x89, 'P', 'N', 'G', 0, 0, 0xff, '\n', 1, 2}); },
       Settings{}, "line 1: no setting is called ?PNG???"},
      {"one good line among bad",
       [&] { Put(files::SettingsFileName, {'v', 'o', 'l', 'u', 'm', 'e', ' ', '2', '\n', '%', '\n'}); },
       Settings{2, false, DefaultAutoPauseMs}, "line 2: no setting is called %"},
  };
  for (const Case& test : cases) {
    // remove_all clears what the previous case made. On a symbolic link it removes the link
    // itself, not its target, so elsewhere is cleared separately.
    std::filesystem::remove_all(path);
    std::filesystem::remove_all(dir + "elsewhere");
    test.make();
    std::vector<std::string> notes;
    EXPECT_EQ(files::ReadSettingsFile(path, notes), test.expected) << test.what;
    if (test.note.empty()) {
      EXPECT_TRUE(notes.empty()) << test.what;
      continue;
    }
    ASSERT_FALSE(notes.empty()) << test.what;
    // Only the first note is checked. It must name the full path and end with the reason the case
    // gives.
    EXPECT_NE(notes[0].find(path), std::string::npos) << notes[0];
    EXPECT_TRUE(notes[0].ends_with(test.note)) << test.what << ": " << notes[0];
  }
}

TEST_F(SettingsFile, AWriteThatCannotBeMadeLeavesTheOldFile) {
  // The test works by making the folder read-only, which the superuser ignores, so the write would
  // succeed.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into any folder";
  const std::string path = dir + files::SettingsFileName;
  files::WriteSettingsFile(path, Settings{4, false, 100});
  // 0500 keeps the folder readable and searchable but denies creating entries, so no new file can
  // be made beside the old one.
  ASSERT_EQ(::chmod(dir.c_str(), 0500), 0);
  EXPECT_THROW(files::WriteSettingsFile(path, Settings{1, true, 0}), FileError);
  ::chmod(dir.c_str(), 0700);
  // The folder's mode is set back before the read. The file must still hold the first settings.
  std::vector<std::string> notes;
  EXPECT_EQ(files::ReadSettingsFile(path, notes), (Settings{4, false, 100}));
}

}  // namespace
}  // namespace washi
