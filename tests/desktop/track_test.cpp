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
#include "tools/blockwriter/block_writer.h"

namespace washi::desktop {
namespace {

using TrackTest = PlayerTest;

// 50 ms of a steady tone level, 16-bit stereo at the device's rate.
void WriteShortTrack(const std::string& path) {
  constexpr uint32_t Rate = 44100;
  constexpr uint32_t Frames = Rate / 20;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&out](uint16_t v) {
    out.put(static_cast<char>(v));
    out.put(static_cast<char>(v >> 8));
  };
  out << "RIFF";
  u32(36 + Frames * 4);
  out << "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(2);
  u32(Rate);
  u32(Rate * 4);
  u16(4);
  u16(16);
  out << "data";
  u32(Frames * 4);
  for (uint32_t i = 0; i < Frames * 2; ++i) u16(3000);
}

TEST_F(TrackTest, ALoopedTrackStartsAgainAtEachEndAndSDLComesWithTheFirstTrack) {
  BlockWriter w;
  w.OpWithByte(OpLoopTrack, 1);
  w.Op(OpStop);
  w.Op(OpHalt);
  std::filesystem::create_directories(gameDir + "/Block/DIV0");
  std::filesystem::create_directories(gameDir + "/CD");
  const std::vector<uint8_t> block = w.Finish();
  std::ofstream(gameDir + "/Block/DIV0/Block0.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
  WriteShortTrack(gameDir + "/CD/Track1.wav");
  const std::string output = session.Folder() + "/sound.raw";
  // With no session bus, the sound library's bus client would start one of
  // its own through dbus-launch: a stand-in on the PATH notes
  // any such start.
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
