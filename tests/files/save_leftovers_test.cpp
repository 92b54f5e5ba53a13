// A save killed between creating its new file and renaming it over the save
// file leaves the new file behind. The next save removes such leftovers, and
// nothing else that stands in the folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "files/save_file.h"

namespace washi {
namespace {

using SaveLeftoversTest = testing::TempDirectory;

// The name a save gives its new file, with `suffix` for mkostemp's letters.
std::string Temporary(const std::string& suffix) {
  return ".ユーザー情報.ico." + suffix;
}

// The save's cleanup must remove only regular files that fit the leftover name exactly. Each case
// below puts one entry into the save folder before a save runs, then checks whether that entry is
// still there afterwards.
TEST_F(SaveLeftoversTest, TheNextSaveRemovesWhatAKilledSaveLeftAndNothingElse) {
  // Only victim and precious are targets of a link, and both are checked at the end, so removing a
  // link must not have touched what it points at.
  const std::vector<uint8_t> kept = {'k', 'e', 'e', 'p'};
  Put("victim", kept);
  Put("precious", kept);
  // This keeps the busy case's descriptor open, so its lock lasts through the save. It is closed
  // only at the end, and stays -1 if that case could not be made.
  int lockedByALivingSave = -1;

  struct Case {
    std::string name;
    const char* what;
    std::function<bool(const std::string& path)> make;  // false: cannot be arranged here
    // This is true when the save must remove the entry, and false when the entry must stay exactly
    // as it was made.
    bool removed;
  };
  // Put takes a name relative to the test directory, so the directory prefix that the loop adds is
  // cut off again. The file's three bytes are arbitrary.
  const auto file = [this](const std::string& path) {
    Put(path.substr(dir.size()), {1, 2, 3});
    return true;
  };
  const Case cases[] = {
      {Temporary("a1B2c3"), "a leftover", file, true},
      {Temporary("ZZZZZZ"), "a second leftover", file, true},
      {Temporary("000000"), "a leftover with a second name: only this name goes",
       [this](const std::string& path) { return ::link((dir + "precious").c_str(), path.c_str()) == 0; },
       true},
      {Temporary("link01"), "a symbolic link, neither removed nor followed",
       [this](const std::string& path) { return ::symlink((dir + "victim").c_str(), path.c_str()) == 0; },
       false},
      {Temporary("dir001"), "a directory",
       [](const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }, false},
      {Temporary("fifo01"), "a named pipe, which must not hang the save",
       [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }, false},
      {Temporary("busy01"), "the file of a save still writing, which holds it locked",
       [&lockedByALivingSave](const std::string& path) {
         // O_EXCL makes the open fail rather than reuse an entry that already stands in the
         // folder. The exclusive non-blocking flock plays a save that is still writing, which the
         // cleanup must leave alone.
         lockedByALivingSave = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
         return lockedByALivingSave >= 0 && ::flock(lockedByALivingSave, LOCK_EX | LOCK_NB) == 0;
       },
       false},
      {Temporary("other1"), "another user's file",
       [](const std::string& path) {
         const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
         const bool given = fd >= 0 && ::fchown(fd, 65534, 65534) == 0;  // only the superuser may
         ::close(fd);
         // The descriptor is closed whether or not the owner change worked. When it fails, the
         // case is skipped and the loop removes the file.
         return given;
       },
       false},
      {Temporary("abc"), "too few letters", file, false},
      {Temporary("abcdefg"), "too many letters", file, false},
      {Temporary("abc-de"), "a sign among the letters", file, false},
      {"ユーザー情報.ico.abcdef", "no leading dot", file, false},
      {"x.ユーザー情報.ico.abcdef", "something before the dot", file, false},
      {".ユーザー情報.icon.abcdef", "another name", file, false},
  };
  // This holds pointers into cases, in order, to only those this user could make. before and the
  // checking loop use the same index.
  std::vector<const Case*> arranged;
  for (const Case& test : cases) {
    if (test.make(dir + test.name)) {
      arranged.push_back(&test);
    } else {
      // A failed make can still leave an entry behind, such as the other1 file that could not be
      // given away. It is removed so the save never sees it.
      std::filesystem::remove(dir + test.name);
      std::cout << "[ SKIPPED  ] " << test.what << ": cannot be arranged for this user\n";
    }
  }
  // lstat, unlike stat, records the link's own inode and mode, not those of victim.
  std::vector<struct stat> before(arranged.size());
  for (size_t i = 0; i < arranged.size(); ++i) {
    ASSERT_EQ(::lstat((dir + arranged[i]->name).c_str(), &before[i]), 0) << arranged[i]->what;
  }

  // Only the first byte is 7 and the rest are zero. The contents matter only in that a full save
  // gets written.
  uint8_t memoData[MemoStoreSize] = {7};
  files::WriteSaveFile(dir, memoData);

  for (size_t i = 0; i < arranged.size(); ++i) {
    const Case& test = *arranged[i];
    struct stat after {};
    const bool there = ::lstat((dir + test.name).c_str(), &after) == 0;
    EXPECT_EQ(there, !test.removed) << test.what;
    if (there) {
      // The same inode and mode show that a kept entry was neither replaced nor changed in kind,
      // for example a pipe swapped for a file.
      EXPECT_EQ(after.st_ino, before[i].st_ino) << test.what;
      EXPECT_EQ(after.st_mode, before[i].st_mode) << test.what;
    }
  }
  EXPECT_EQ(Contents(dir + "victim"), kept);
  EXPECT_EQ(Contents(dir + "precious"), kept);
  // The save itself must still be written whole despite the odd entries beside it.
  EXPECT_EQ(Contents(files::SaveFilePath(dir)).size(), 16384u);
  if (lockedByALivingSave >= 0) ::close(lockedByALivingSave);
}

}  // namespace
}  // namespace washi
