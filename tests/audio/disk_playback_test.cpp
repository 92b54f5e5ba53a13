// What the player actually sends to the sound device, captured by SDL's disk
// driver. The driver writes in real time with silence around the sound, so
// the tests search the output for the track's samples.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/audio/audio_fixture.h"

namespace washi {
namespace {

// 16-bit stereo at the device's own rate reaches the output unchanged. The
// pattern is irregular enough not to occur by chance.
std::vector<int16_t> Pattern(int frames, int seed) {
  std::vector<int16_t> samples;
  for (int i = 0; i < frames; ++i) {
    samples.push_back(static_cast<int16_t>((i * 7919 + seed * 104729) % 24000 - 12000 + seed));
    samples.push_back(static_cast<int16_t>(((i + seed) * 3571) % 20000 - 10000));
  }
  return samples;
}

// Start offsets (in samples) of each whole copy of `needle` in `haystack`.
std::vector<size_t> Find(const std::vector<int16_t>& haystack, const std::vector<int16_t>& needle) {
  std::vector<size_t> found;
  auto from = haystack.begin();
  while (true) {
    auto at = std::search(from, haystack.end(), needle.begin(), needle.end());
    if (at == haystack.end()) return found;
    found.push_back(static_cast<size_t>(at - haystack.begin()));
    from = at + static_cast<std::ptrdiff_t>(needle.size());
  }
}

constexpr int TrackFrames = 4410;  // 0.1 s

class DiskPlayback : public AudioFixture {
 protected:
  std::vector<int16_t> first = Pattern(TrackFrames, 1);
  std::vector<int16_t> second = Pattern(TrackFrames, 2);

  void SetUp() override {
    AudioFixture::SetUp();
    WriteWave(TrackPath(1), 44100, 16, 2, SampleBytes(first));
    WriteWave(TrackPath(2), 44100, 16, 2, SampleBytes(second));
    Start("disk");
    ASSERT_FALSE(device->Silent());
    const SDL_AudioSpec& spec = device->DeviceSpec();
    ASSERT_EQ(spec.freq, 44100);
    ASSERT_EQ(spec.format, AUDIO_S16LSB);
    ASSERT_EQ(spec.channels, 2);
  }
};

TEST_F(DiskPlayback, PlaysATrackOnceAndStaysAtItsEnd) {
  tracks->PlayTrack(1);
  ASSERT_TRUE(PumpUntil([&] { return ends == 1; }));
  PumpFor(300);  // nothing more may follow
  EXPECT_EQ(device->Position(), device->Length());
  EXPECT_EQ(device->Length(), 100);
  Stop();
  const std::vector<int16_t> out = ReadOutput();
  EXPECT_EQ(Find(out, first).size(), 1u);
  EXPECT_EQ(ends, 1);
}

TEST_F(DiskPlayback, LoopsATrackFromItsBeginningAtEachEnd) {
  tracks->LoopTrack(1);
  ASSERT_TRUE(PumpUntil([&] { return ends == 3; }));
  tracks->PlayTrack(0);
  PumpFor(200);
  Stop();
  const std::vector<int16_t> out = ReadOutput();
  // Three ends, so three whole copies; the fourth is normally cut off by the
  // stop, unless the machine stalled long enough for it to finish too.
  const size_t copies = Find(out, first).size();
  EXPECT_GE(copies, 3u);
  EXPECT_LE(copies, 4u);
}

TEST_F(DiskPlayback, PlayingOnceDuringALoopEndsTheLoop) {
  tracks->LoopTrack(1);
  ASSERT_TRUE(PumpUntil([&] { return ends == 1; }));
  tracks->PlayTrack(2);
  ASSERT_TRUE(PumpUntil([&] { return ends == 2; }));
  PumpFor(300);  // long enough for the old loop to come back, were it still on
  EXPECT_FALSE(tracks->Looping());
  Stop();
  const std::vector<int16_t> out = ReadOutput();
  const std::vector<size_t> loops = Find(out, first);
  const std::vector<size_t> once = Find(out, second);
  ASSERT_EQ(once.size(), 1u);
  ASSERT_GE(loops.size(), 1u);
  EXPECT_LT(loops.back(), once.front());
  // Not even the start of the looped track sounds after the new one.
  const std::vector<int16_t> opening(first.begin(), first.begin() + 64);
  for (size_t at : Find(out, opening)) EXPECT_LT(at, once.front());
  EXPECT_EQ(ends, 2);
}

TEST_F(DiskPlayback, ANewTrackCutsOffTheOneSounding) {
  const std::vector<int16_t> longer = Pattern(44100, 3);  // a second, cut off a fifth of the way in
  WriteWave(TrackPath(3), 44100, 16, 2, SampleBytes(longer));
  tracks->PlayTrack(3);
  PumpFor(200);  // long enough for the first buffers to reach the device on a busy machine
  tracks->PlayTrack(2);
  ASSERT_TRUE(PumpUntil([&] { return ends == 1; }));
  Stop();
  const std::vector<int16_t> out = ReadOutput();
  EXPECT_TRUE(Find(out, longer).empty());
  const std::vector<size_t> once = Find(out, second);
  ASSERT_EQ(once.size(), 1u);
  // It did sound before being cut off.
  const std::vector<size_t> started = Find(out, std::vector<int16_t>(longer.begin(), longer.begin() + 64));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_LT(started.front(), once.front());
}

// An 8-bit mono file at a quarter of the device rate: SDL converts it, so the
// output holds the same levels, each held four times as many frames, on both
// channels.
TEST_F(DiskPlayback, ConvertsOtherWaveFormats) {
  const std::vector<uint8_t> levels = {228, 60, 200, 30, 160};
  constexpr int BlockFrames = 220;  // 20 ms at 11025 Hz
  std::vector<uint8_t> data;
  for (uint8_t level : levels) data.insert(data.end(), BlockFrames, level);
  WriteWave(TrackPath(3), 11025, 8, 1, data);

  tracks->PlayTrack(3);
  ASSERT_TRUE(PumpUntil([&] { return ends == 1; }));
  EXPECT_EQ(device->Length(), 100);
  Stop();
  const std::vector<int16_t> out = ReadOutput();

  // Each level must appear as a long steady run, in order. The resampler may
  // ring at the steps, so only the middle of each block is required.
  size_t from = 0;
  for (uint8_t level : levels) {
    const int expected = (level - 128) * 256;
    constexpr size_t RunFrames = BlockFrames * 4 / 2;
    const size_t frames = out.size() / 2;
    size_t run = 0;
    size_t frame = from;
    for (; frame < frames && run < RunFrames; ++frame) {
      const bool near =
          std::abs(out[2 * frame] - expected) <= 256 && std::abs(out[2 * frame + 1] - expected) <= 256;
      run = near ? run + 1 : 0;
    }
    ASSERT_EQ(run, RunFrames) << "level " << int{level} << " not found after frame " << from;
    from = frame;
  }
}

}  // namespace
}  // namespace washi
