// Tracks in the running player: the sound library comes in with the first
// track, without a session bus of its own, and a track's end reaches the
// scene through the window's own event loop (a looped track starts again at
// each end).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/desktop/player_fixture.h"

namespace washi::desktop {
namespace {

using TrackTest = PlayerTest;

TEST_F(TrackTest, ALoopedTrackStartsAgainAtEachEndAndSDLComesWithTheFirstTrack) {
  WriteLoopedTrack(gameDir);
  const std::string output = session.Folder() + "/sound.raw";
  // With no session bus, the sound library's bus client would start one of
  // its own through dbus-launch: a stand-in on the PATH notes any such start.
  const std::string bin = session.Folder() + "/bin";
  const std::string launched = session.Folder() + "/dbus-launched";
  std::filesystem::create_directories(bin);
  std::ofstream(bin + "/dbus-launch") << "#!/bin/sh\ntouch '" << launched << "'\nexit 1\n";
  std::filesystem::permissions(bin + "/dbus-launch", std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  LaunchPlayer(gameDir, {},
               {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + output, "DBUS_SESSION_BUS_ADDRESS=",
                "XDG_RUNTIME_DIR=", "PATH=" + bin + ":" + (path != nullptr ? path : "/usr/bin:/bin")});
  window = WaitForWindow(656, 384);
  ASSERT_FALSE(window.empty()) << PlayerErrors();

  // Each start of the track after silence is one play; the device writes
  // at the pace it would sound.
  int plays = 0;
  WaitFor(
      [&] {
        std::ifstream in(output, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        plays = 0;
        bool sounding = false;
        for (size_t i = 0; i + 1 < bytes.size(); i += 4) {
          const auto sample =
              static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
          if (sample != 0 && !sounding) ++plays;
          sounding = sample != 0;
        }
        return plays >= 3;
      },
      Patience);
  EXPECT_GE(plays, 3) << "the looped track did not start again at its end\n" << PlayerErrors();

  std::ifstream maps("/proc/" + std::to_string(player) + "/maps");
  const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  EXPECT_NE(mapped.find("libSDL2"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(launched)) << "the player started a session bus of its own";
}

}  // namespace
}  // namespace washi::desktop
