// Replacing any file whole, as the save file is: each name's new files and
// leftovers are its own, so replacing one file never takes another's.

#include "files/atomic_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_access.h"
#include "files_fixture.h"

namespace washi {
namespace {

using AtomicReplaceTest = testing::TempDirectory;

TEST_F(AtomicReplaceTest, EachNameIsReplacedWithItsOwnTemporariesAlone) {
  struct Case {
    const char* name;
    const char* other;  // a second file in the same folder
  };
  const Case cases[] = {{"resume.bin", "ユーザー情報.ico"}, {"ユーザー情報.ico", "resume.bin"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string own = files::TemporaryPrefix(c.name) + "a1B2c3";
    const std::string others = files::TemporaryPrefix(c.other) + "a1B2c3";
    Put(own, {1});
    Put(others, {2});
    Put("target", {9});
    ASSERT_EQ(::symlink((dir + "target").c_str(), (dir + c.name).c_str()), 0);

    const std::vector<uint8_t> bytes = {'n', 'e', 'w'};
    files::ReplaceFileAtomically(dir, c.name, bytes);

    struct stat status {};
    ASSERT_EQ(::lstat((dir + c.name).c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode)) << "the link at the name is replaced";
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(files::ReadWholeFile(dir + c.name), bytes);
    EXPECT_EQ(files::ReadWholeFile(dir + "target"), std::vector<uint8_t>{9}) << "never written through";
    EXPECT_FALSE(std::filesystem::exists(dir + own)) << "its own leftover goes";
    EXPECT_TRUE(std::filesystem::exists(dir + others)) << "another file's temporary stays";
  }
}

}  // namespace
}  // namespace washi
