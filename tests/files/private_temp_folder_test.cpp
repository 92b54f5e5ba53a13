// The folder a headless run keeps its save file in when given none: new for
// every run, its owner's alone, and gone with everything in it at the end.

#include "files/private_temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "files/file_error.h"

namespace washi {
namespace {

namespace fs = std::filesystem;

class PrivateTempFolderTest : public ::testing::Test {
 protected:
  // Each test gets its own mkdtemp root and points TMPDIR at it, so the folders made land there
  // and the root's emptiness can be checked. TearDown restores TMPDIR, or unsets it if it was
  // unset before.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "washi-private-test-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    const char* before = std::getenv("TMPDIR");
    if (before != nullptr) saved_ = before;
    hadTmpdir_ = before != nullptr;
    setenv("TMPDIR", root_.c_str(), 1);
  }
  void TearDown() override {
    if (hadTmpdir_) {
      setenv("TMPDIR", saved_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    fs::remove_all(root_);
  }
  std::string root_;
  std::string saved_;
  bool hadTmpdir_ = false;
};

// Two folders with the same prefix get different paths, each root_ + "/washi-render-" plus a
// suffix. Each ends in '/' and has mode 0700.
TEST_F(PrivateTempFolderTest, IsNewOwnedByItsUserAloneAndRemovedWithItsFiles) {
  std::string kept;
  {
    const files::PrivateTempFolder first("washi-render");
    const files::PrivateTempFolder second("washi-render");
    EXPECT_NE(first.Path(), second.Path());
    EXPECT_EQ(first.Path().rfind(root_ + "/washi-render-", 0), 0u) << first.Path();
    EXPECT_EQ(first.Path().back(), '/');
    struct stat status {};
    ASSERT_EQ(stat(first.Path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    fs::create_directories(first.Path() + "inner");
    std::ofstream(first.Path() + "inner/save") << "memos";
    // The path is kept so it can be checked after the folder object has gone out of scope.
    kept = first.Path();
  }
  // Leaving the scope removed the folder, nested file and all.
  EXPECT_FALSE(fs::exists(kept));
  // An empty root shows the second folder went too.
  EXPECT_TRUE(fs::is_empty(root_));
}

// With TMPDIR naming a folder that does not exist, construction throws a FileError.
TEST_F(PrivateTempFolderTest, ATemporaryFolderThatCannotBeUsedIsAFileError) {
  setenv("TMPDIR", (root_ + "/missing").c_str(), 1);
  EXPECT_THROW(files::PrivateTempFolder("washi-render"), FileError);
}

}  // namespace
}  // namespace washi
