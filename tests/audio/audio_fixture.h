#pragma once

// Real playback through SDL: a game folder of generated wave files in a fresh
// temporary directory, the SDL audio driver chosen through the environment,
// and an event pump that hands media notices to the track player.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backends/sdl_audio/sdl_media_player.h"
#include "player/track_player.h"
#include "tests/support/wave_file.h"

namespace washi {

using testing::SampleBytes;
using testing::WriteWave;

class AudioFixture : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  std::filesystem::path output;
  std::unique_ptr<SdlMediaPlayer> device;
  // The audio thread's calls of the wake hook the event loop would give it.
  std::mutex wakeLock;
  std::condition_variable woken;
  int wakes = 0;
  std::unique_ptr<TrackPlayer> tracks;
  int ends = 0;     // notices that found the track at its end
  int notices = 0;  // all notices

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "washi-audio-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    std::filesystem::create_directories(dir / "CD");
    output = dir / "out.raw";
  }

  void TearDown() override {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  std::filesystem::path TrackPath(int n) const { return dir / "CD" / ("Track" + std::to_string(n) + ".wav"); }

  // Starts SDL and the player with the given audio driver; "disk" writes what
  // is played to `output`.
  void Start(const std::string& driver, const std::string& diskFile = "") {
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", (diskFile.empty() ? output.string() : diskFile).c_str(), 1);
    ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
    device = std::make_unique<SdlMediaPlayer>([this] {
      {
        const std::lock_guard<std::mutex> lock(wakeLock);
        ++wakes;
      }
      woken.notify_all();
    });
    tracks = std::make_unique<TrackPlayer>(*device, dir.string() + "/");
    device->SetNoticeHandler([this] {
      ++notices;
      if (device->Length() > 0 && device->Position() == device->Length()) ++ends;
      tracks->mpCDNotify();
    });
  }

  // Closes the device, which finishes the disk driver's file.
  void Stop() {
    tracks.reset();
    device.reset();
    SDL_Quit();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }

  // Runs the event pump until `done` holds; false if it never does within a
  // generous bound that only guards against a hang.
  bool PumpUntil(const std::function<bool()>& done, uint32_t limitMs = 10000) {
    const uint64_t start = SDL_GetTicks64();
    while (!done()) {
      if (SDL_GetTicks64() - start > limitMs) return false;
      device->DeliverQueuedNotices();
      SDL_Delay(2);
    }
    return true;
  }

  void PumpFor(uint32_t ms) {
    const uint64_t start = SDL_GetTicks64();
    PumpUntil([&] { return SDL_GetTicks64() - start >= ms; }, ms + 1000);
  }

  std::vector<int16_t> ReadOutput() const {
    std::ifstream in(output, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                        (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return samples;
  }
};

}  // namespace washi
