// What a running player holds in memory: none of the libraries that only the
// scene tools need, and no sound library before a track plays.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/desktop/player_fixture.h"
#include "tests/support/scene_tool_libraries.h"

namespace washi::desktop {
namespace {

using LoadedLibrariesTest = PlayerTest;

TEST_F(LoadedLibrariesTest, APlayerMapsNoneOfTheSceneToolsLibraries) {
  StartPlayer(WriteStillPage);
  std::ifstream file("/proc/" + std::to_string(player) + "/maps");
  const std::string maps((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_NE(maps.find("libX11"), std::string::npos) << "not the player's maps:\n" << maps;
  EXPECT_EQ(testing::SceneToolLibrariesIn(maps), std::vector<std::string>{});
  // A scene that plays no track never opens the sound device.
  EXPECT_EQ(maps.find("libSDL2"), std::string::npos) << maps;
}

}  // namespace
}  // namespace washi::desktop
