// washi hands `build` and `preview` to its scene tools, so that the player
// never loads the libraries they read pictures and sounds with.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scene_tool_libraries.h"
#include "tests/support/temp_directory.h"

namespace washi {
namespace {

struct ToolRun {
  int status = -1;
  std::string output;  // standard output and error together
};

ToolRun RunShell(const std::string& command) {
  ToolRun outcome;
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[4096];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, count);
  const int status = ::pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TEST(SceneTools, HoldTheLibrariesThatWashiDoesNotLink) {
  // The libraries each program names itself; ldd would add what those pull in.
  const ToolRun washi = RunShell(std::string("readelf -d ") + WASHI_EXECUTABLE);
  const ToolRun tools = RunShell(std::string("readelf -d ") + WASHI_SCENE_TOOLS);
  ASSERT_EQ(washi.status, 0) << washi.output;
  ASSERT_EQ(tools.status, 0) << tools.output;
  ASSERT_NE(washi.output.find("[libX11"), std::string::npos) << "not a list of needed libraries:\n"
                                                             << washi.output;
  for (const char* library :
       {"librsvg-2.so", "libcairo.so", "libjpeg.so", "libwebp.so", "libsndfile.so", "libimagequant.so"}) {
    EXPECT_EQ(washi.output.find(library), std::string::npos) << "washi links " << library;
    EXPECT_NE(tools.output.find(library), std::string::npos) << "the scene tools do not link " << library;
  }
}

using SceneToolsRun = testing::TempDirectory;

TEST_F(SceneToolsRun, ARenderLoadsNoneOfTheirLibraries) {
  // The loader's own log names every object it maps, dlopen'd ones too.
  const ToolRun render = RunShell(std::string("LD_DEBUG=files ") + WASHI_EXECUTABLE + " render " +
                                  WASHI_DEMO_GAME_DIR + " --out " + dir + "out");
  ASSERT_EQ(render.status, 0) << render.output;
  ASSERT_NE(render.output.find("file=libpng16.so"), std::string::npos) << "the loader logged nothing:\n"
                                                                       << render.output;
  EXPECT_EQ(testing::SceneToolLibrariesIn(render.output), std::vector<std::string>{});
}

TEST_F(SceneToolsRun, WithoutThemBuildAndPreviewSayWhatIsMissing) {
  // A washi whose scene tools are missing or cannot be run; its other
  // commands go on working.
  struct Case {
    const char* name;
    bool present;
    mode_t mode;
    const char* reason;
  };
  const Case cases[] = {
      {"missing", false, 0, "No such file or directory"},
      {"unexecutable", true, 0644, "Permission denied"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::filesystem::path bin = std::filesystem::path(dir) / test.name / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(WASHI_EXECUTABLE, bin / "washi");
    const std::filesystem::path tools =
        (bin / WASHI_SCENE_TOOLS_FROM_BIN / "washi-scene-tools").lexically_normal();
    if (test.present) {
      std::filesystem::create_directories(tools.parent_path());
      std::ofstream(tools) << "#!/bin/sh\nexit 0\n";
      ::chmod(tools.c_str(), test.mode);
    }
    for (const char* command : {"build", "preview", "check"}) {
      const ToolRun outcome = RunShell((bin / "washi").string() + " " + command + " scene -o game");
      EXPECT_EQ(outcome.status, 1) << command;
      EXPECT_EQ(outcome.output, std::string("washi ") + command + ": cannot start the scene tools " +
                                    tools.string() + ": " + test.reason +
                                    " (they come with washi: install it whole)\n");
    }
    EXPECT_EQ(RunShell((bin / "washi").string() + " dump --help").status, 0);
  }
}

}  // namespace
}  // namespace washi
