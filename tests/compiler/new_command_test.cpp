// `washi new`: the scene it starts builds and plays at once, and it never
// writes over anything already there.

#include "tools/compiler/new_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/command_status.h"
#include "tools/compiler/build_command.h"
#include "tools/render/render_command.h"

namespace washi {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh directory from mkdtemp under the temporary directory, and TearDown
// removes it together with everything the commands wrote there.
class NewCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "washi-new-test-XXXXXX").string();
    root = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(root); }

  // Returns the command's exit status for the given arguments as reported by ExitStatusOf, so
  // tests compare plain numbers.
  static int Run(void (*command)(std::span<char*>), std::vector<std::string> words) {
    return testing::ExitStatusOf(command, std::move(words));
  }

  static std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path root;
};

// Chains the three commands: new writes the starter scene, build compiles it into game, and render
// plays it from the scripted events.
TEST_F(NewCommandTest, TheNewSceneBuildsAndItsChoiceIsReached) {
  const fs::path scene = root / "stories" / "first";
  ASSERT_EQ(Run(RunNewCommand, {scene.string()}), 0);
  EXPECT_EQ(ReadAll(scene / "block0.txt"), kNewSceneSource);
  const fs::path game = root / "game";
  ASSERT_EQ(Run(RunBuildCommand, {scene.string(), "-o", game.string()}), 0);

  // The first page, a click, and the second page waits on its choices.
  std::ofstream(root / "events") << "turns 150\npress left\nturns 150\ndump state.json\n";
  ASSERT_EQ(Run(RunRenderCommand, {game.string(), "--out", (root / "out").string(), "--events",
                                   (root / "events").string(), "--save-dir", root.string()}),
            0);
  const std::string state = ReadAll(root / "out" / "state.json");
  // On failure, only the first 400 characters of the state are printed.
  EXPECT_NE(state.find("\"ChoicesOpen\": true"), std::string::npos) << state.substr(0, 400);
}

// A folder that already exists but is empty is accepted and gets block0.txt.
TEST_F(NewCommandTest, AnEmptyFolderIsTaken) {
  fs::create_directories(root / "empty");
  EXPECT_EQ(Run(RunNewCommand, {(root / "empty").string()}), 0);
  EXPECT_TRUE(fs::is_regular_file(root / "empty" / "block0.txt"));
}

struct RefusalCase {
  const char* name;
  const char* existing;  // a file made before the command runs, relative to the scene
};

class NewCommandRefusalTest : public NewCommandTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(NewCommandRefusalTest, LeavesWhatIsThereUntouched) {
  const fs::path scene = root / "scene";
  // An empty existing field means the scene path itself is made as a file; otherwise the file is
  // made inside the scene folder.
  const fs::path existing = std::string(GetParam().existing).empty() ? scene : scene / GetParam().existing;
  fs::create_directories(existing.parent_path());
  std::ofstream(existing) << "the author's own";
  // Exit status 1 is the refusal, and the file must keep the exact text written before the command
  // ran.
  EXPECT_EQ(Run(RunNewCommand, {scene.string()}), 1);
  EXPECT_EQ(ReadAll(existing), "the author's own");
}

INSTANTIATE_TEST_SUITE_P(Folders, NewCommandRefusalTest,
                         ::testing::Values(RefusalCase{"SceneIsAFile", ""},
                                           RefusalCase{"FolderHoldsABlock", "block0.txt"},
                                           RefusalCase{"FolderHoldsSomethingElse", "notes.txt"}),
                         [](const auto& param) { return std::string(param.param.name); });

// Asking for help succeeds with 0, while no argument or two arguments are usage errors with 2.
TEST(NewCommandUsageTest, ExitStatuses) {
  EXPECT_EQ(testing::ExitStatusOf(RunNewCommand, {"--help"}), 0);
  EXPECT_EQ(testing::ExitStatusOf(RunNewCommand, {}), 2);
  EXPECT_EQ(testing::ExitStatusOf(RunNewCommand, {"a", "b"}), 2);
}

}  // namespace
}  // namespace washi
