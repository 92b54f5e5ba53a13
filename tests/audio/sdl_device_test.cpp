// The SDL media device on its own: opening files, failing cleanly on bad
// ones, and falling back to silent playback when there is no sound device.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/audio/audio_fixture.h"

namespace washi {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ShortWave() {
  std::vector<int16_t> samples(2 * 2205, 1000);  // 50 ms of stereo
  return SampleBytes(samples);
}

class SilentDevice : public AudioFixture {};

TEST_F(SilentDevice, FallsBackToSilentPlaybackWhenNoDeviceOpens) {
  struct Case {
    const char* name;
    std::string driver;
    std::string diskFile;
  };
  const Case cases[] = {
      {"the device fails to open", "disk", "/nonexistent-washi-dir/out.raw"},
      {"no audio driver starts", "no-such-driver", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWave(TrackPath(1), 44100, 16, 2, ShortWave());
    ::testing::internal::CaptureStderr();
    Start(c.driver, c.diskFile);
    const bool silent = device->Silent();

    // Track ends still arrive, so loops keep restarting.
    tracks->LoopTrack(1);
    const bool looped = PumpUntil([&] { return ends == 2; });
    const bool stillLooping = tracks->Looping() && device->Position() < device->Length();
    tracks->PlayTrack(1);
    const bool ended = PumpUntil([&] { return ends == 3; });
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(silent);
    EXPECT_TRUE(looped);
    EXPECT_TRUE(stillLooping);
    EXPECT_TRUE(ended);
    EXPECT_EQ(device->Position(), device->Length());
    const std::string note = "no sound device";
    ASSERT_NE(said.find(note), std::string::npos) << said;
    EXPECT_EQ(said.find(note, said.find(note) + 1), std::string::npos) << "said more than once: " << said;
    Stop();
    ends = 0;
  }
}

TEST_F(SilentDevice, SaysNothingWhenADeviceOpens) {
  ::testing::internal::CaptureStderr();
  Start("dummy");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(device->Silent());
}

class DeviceFiles : public AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    Start("dummy");
  }
};

TEST_F(DeviceFiles, AFileThatCannotBeOpenedRaisesAnErrorNamingIt) {
  std::vector<uint8_t> wave;
  WriteWave(dir / "good.wav", 44100, 16, 2, ShortWave());
  {
    std::ifstream in(dir / "good.wav", std::ios::binary);
    wave.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<uint8_t> notPcm = wave;
  notPcm[20] = 0x55;  // a compressed format SDL does not decode

  struct Case {
    const char* name;
    int track;
    std::function<void(const std::filesystem::path&)> make;
    std::string reason;  // part of the text, besides the file name
  };
  const Case cases[] = {
      {"missing", 1, [](const auto&) {}, "No such file or directory"},
      {"a folder", 2, [](const auto& p) { std::filesystem::create_directory(p); }, "folder"},
      {"empty", 3, [](const auto& p) { WriteFile(p, {}); }, "empty"},
      {"not a wave", 4, [](const auto& p) { WriteFile(p, Bytes("Track 4 was never recorded.\n")); }, ""},
      {"header cut short", 5,
       [&](const auto& p) {
         WriteFile(p, {wave.begin(), wave.begin() + 30});
       },
       ""},
      {"not PCM", 6, [&](const auto& p) { WriteFile(p, notPcm); }, ""},
  };
  for (const Case& c : cases) {
    const std::string path = TrackPath(c.track).string();
    c.make(path);
    try {
      tracks->PlayTrack(c.track);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const MediaError& error) {
      const std::string text = error.what();
      EXPECT_NE(text.find(path), std::string::npos) << c.name << ": " << text;
      EXPECT_NE(text.find(c.reason), std::string::npos) << c.name << ": " << text;
      EXPECT_GT(text.size(), path.size() + 25) << c.name << ": no reason given: " << text;
    }
    EXPECT_EQ(device->Length(), 0) << c.name;
    EXPECT_FALSE(tracks->Looping()) << c.name;
  }

  // The player is still usable afterwards.
  WriteWave(TrackPath(7), 44100, 16, 2, ShortWave());
  tracks->LoopTrack(7);
  EXPECT_EQ(device->Length(), 50);
  ASSERT_TRUE(PumpUntil([&] { return ends == 1; }));
  EXPECT_TRUE(tracks->Looping());
}

TEST_F(DeviceFiles, AFailedOpenStopsWhatWasPlaying) {
  WriteWave(TrackPath(1), 44100, 16, 2, ShortWave());
  tracks->LoopTrack(1);
  EXPECT_THROW(tracks->LoopTrack(2), MediaError);
  EXPECT_EQ(device->Length(), 0);
  PumpFor(200);  // the loop would have ended and restarted by now
  EXPECT_EQ(ends, 0);
}

// Files that SDL reads although they are short or damaged play, and a loop of
// them keeps restarting at the mixer's pace without stalling the event pump.
TEST_F(DeviceFiles, ShortAndCutFilesPlayAndLoop) {
  struct Case {
    const char* name;
    std::vector<uint8_t> samples;
    size_t keepBytes;  // the file is cut to this size; 0 keeps it whole
  };
  const Case cases[] = {
      {"data cut short", ShortWave(), 44 + 1000},
      {"no samples", {}, 0},
      {"half a frame", {1, 0}, 0},
      {"one frame", SampleBytes({5, 5}), 0},
  };
  int track = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWave(TrackPath(track), 44100, 16, 2, c.samples);
    if (c.keepBytes != 0) std::filesystem::resize_file(TrackPath(track), c.keepBytes);
    const int endsBefore = ends;
    tracks->LoopTrack(track);
    EXPECT_GT(device->Length(), 0);
    ASSERT_TRUE(PumpUntil([&] { return ends >= endsBefore + 3; }));
    EXPECT_TRUE(tracks->Looping());
    tracks->PlayTrack(0);
    ++track;
  }
}

// The desktop loop sleeps on the X connection until its next deadline, which
// on a settled page is seconds away: a track that ends meanwhile must wake it.
TEST_F(DeviceFiles, ATrackEndWakesTheSleepingLoop) {
  WriteWave(TrackPath(1), 44100, 16, 2, ShortWave());
  int before = 0;
  {
    const std::lock_guard<std::mutex> lock(wakeLock);
    before = wakes;
  }
  tracks->PlayTrack(1);
  {
    std::unique_lock<std::mutex> lock(wakeLock);
    // The bound only guards against a hang: the track lasts 50 ms.
    ASSERT_TRUE(woken.wait_for(lock, std::chrono::seconds(10), [&] { return wakes > before; }));
  }
  EXPECT_EQ(ends, 0) << "a notice is delivered only by the pump, never on the audio thread";
  ASSERT_TRUE(PumpUntil([&] { return ends == 1; }));
}

TEST_F(DeviceFiles, OnlyOneDeviceAtATime) {
  EXPECT_THROW(SdlMediaPlayer second, MediaError);
}

}  // namespace
}  // namespace washi
