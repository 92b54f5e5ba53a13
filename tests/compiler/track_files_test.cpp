// Tracks in every sound format a scene may use, read from memory: what the
// player takes goes into the game as it is, the rest comes out as 16-bit PCM
// wave files of the same sound, and a file that is no sound says what it is.

#include "tools/compiler/track_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/compiler/media_fixtures.h"

namespace washi::scene {
namespace {

using fixtures::Sound;
using fixtures::SoundBytes;

uint32_t Little32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
uint16_t Little16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

struct TrackCase {
  const char* name;
  Sound sound;
  int channels;
  int sampleRate;
  const char* format;  // as InspectTrack names it
  bool playerReady;
  int keptChannels;  // in the wave file the game gets
};

class TrackReadTest : public ::testing::TestWithParam<TrackCase> {};

TEST_P(TrackReadTest, IsNamedAndBecomesAWaveFileThePlayerTakes) {
  const TrackCase& c = GetParam();
  constexpr int kFrames = 4800;
  const std::vector<uint8_t> bytes = SoundBytes(c.sound, c.channels, c.sampleRate, kFrames);
  TrackInfo info;
  std::string error;
  ASSERT_TRUE(InspectTrack(bytes, info, error)) << error;
  EXPECT_EQ(info.Format, c.format);
  EXPECT_EQ(info.Channels, c.channels);
  EXPECT_EQ(info.SampleRate, c.sampleRate);
  EXPECT_EQ(info.PlayerReady, c.playerReady);

  std::vector<uint8_t> wave;
  ASSERT_TRUE(ConvertTrack(bytes, wave, error)) << error;
  if (c.playerReady) {
    EXPECT_EQ(wave, bytes);
    return;
  }
  ASSERT_GE(wave.size(), 44u);
  EXPECT_EQ(std::memcmp(wave.data(), "RIFF", 4), 0);
  EXPECT_EQ(Little32(wave, 4), wave.size() - 8);
  EXPECT_EQ(std::memcmp(wave.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(Little16(wave, 20), 1);  // PCM
  EXPECT_EQ(Little16(wave, 22), c.keptChannels);
  EXPECT_EQ(Little32(wave, 24), static_cast<uint32_t>(c.sampleRate));
  EXPECT_EQ(Little16(wave, 34), 16);
  EXPECT_EQ(Little32(wave, 40), wave.size() - 44);
  // Lossy coders may pad or trim a little at either end, never much.
  const size_t frames = (wave.size() - 44) / (2 * static_cast<size_t>(c.keptChannels));
  EXPECT_NEAR(static_cast<double>(frames), kFrames, 1200);
  // The tone keeps its loudness: near the 8000 it was written at (lossy
  // coders overshoot a little), far from full scale.
  int loudest = 0;
  for (size_t at = 44; at + 1 < wave.size(); at += 2)
    loudest = std::max(loudest, std::abs(static_cast<int16_t>(Little16(wave, at))));
  EXPECT_GT(loudest, 6000);
  EXPECT_LT(loudest, 12000);
  // What comes out is itself a track the player takes as it is.
  TrackInfo again;
  ASSERT_TRUE(InspectTrack(wave, again, error)) << error;
  EXPECT_TRUE(again.PlayerReady);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TrackReadTest,
    ::testing::Values(TrackCase{"Wave16Mono", Sound::Wave16, 1, 22050, "WAVE (Signed 16 bit PCM)", true, 1},
                      TrackCase{"Wave8Stereo", Sound::Wave8, 2, 11025, "WAVE (Unsigned 8 bit PCM)", true, 2},
                      TrackCase{"WaveFloat", Sound::WaveFloat, 1, 44100, "WAVE (32 bit float)", false, 1},
                      TrackCase{"Flac", Sound::Flac, 2, 44100, "FLAC", false, 2},
                      TrackCase{"Vorbis", Sound::Vorbis, 2, 44100, "Ogg Vorbis", false, 2},
                      TrackCase{"Opus", Sound::Opus, 1, 48000, "Opus", false, 1},
                      TrackCase{"Mp3", Sound::Mp3, 1, 44100, "MP3", false, 1},
                      TrackCase{"AiffIsReadToo", Sound::Aiff, 1, 22050, "AIFF (Apple/SGI), Signed 16 bit PCM",
                                false, 1},
                      // Six channels go down to two: the player plays stereo at most.
                      TrackCase{"FlacSixChannels", Sound::Flac, 6, 44100, "FLAC", false, 2}),
    [](const auto& param) { return std::string(param.param.name); });

std::vector<uint8_t> TrackText(const std::string& text) {
  return {text.begin(), text.end()};
}

std::vector<uint8_t> CutTrack(std::vector<uint8_t> bytes, size_t keep) {
  bytes.resize(std::min(keep, bytes.size()));
  return bytes;
}

struct NoSoundCase {
  const char* name;
  std::function<std::vector<uint8_t>()> make;
  const char* message;
};

class TrackDamageTest : public ::testing::TestWithParam<NoSoundCase> {};

TEST_P(TrackDamageTest, IsRefusedSayingWhatTheFileIs) {
  const NoSoundCase& c = GetParam();
  const std::vector<uint8_t> bytes = c.make();
  TrackInfo info;
  std::string error;
  EXPECT_FALSE(InspectTrack(bytes, info, error));
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
  std::vector<uint8_t> wave;
  std::string convertError;
  EXPECT_FALSE(ConvertTrack(bytes, wave, convertError));
  EXPECT_EQ(convertError, error);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TrackDamageTest,
    ::testing::Values(
        NoSoundCase{"Empty", [] { return std::vector<uint8_t>{}; }, "is empty"},
        NoSoundCase{"PlainText", [] { return TrackText("not a wave"); },
                    "is a text file, not a sound file washi reads (WAV, FLAC, Ogg Vorbis, Opus or MP3)"},
        NoSoundCase{"PngPicture", [] { return fixtures::PngBytes(4, 4); },
                    "is a PNG picture, not a sound file"},
        NoSoundCase{"Midi", [] { return TrackText(std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14)); },
                    "is a MIDI file (notes, not recorded sound)"},
        NoSoundCase{"WaveHeaderOnly", [] { return CutTrack(SoundBytes(Sound::Wave16, 1, 8000, 100), 12); },
                    "is a WAVE sound file that libsndfile cannot read"},
        NoSoundCase{"WaveWithoutSound", [] { return SoundBytes(Sound::Wave16, 1, 8000, 0); },
                    "with no sound in it"},
        NoSoundCase{"FlacCutInTheHeader", [] { return CutTrack(SoundBytes(Sound::Flac, 1, 8000, 100), 20); },
                    "is a FLAC sound file that libsndfile cannot read"},
        NoSoundCase{"OggWithNothingInside", [] { return TrackText(std::string("OggS\0\x02", 6)); },
                    "is an Ogg file that libsndfile cannot read"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(TrackReadTest, PcmWaveBytesWritesACanonicalHeader) {
  const std::vector<uint8_t> wave = PcmWaveBytes({1, -1, 300, -300}, 2, 8000);
  ASSERT_EQ(wave.size(), 44u + 8u);
  EXPECT_EQ(Little32(wave, 28), 8000u * 2 * 2);  // bytes a second
  EXPECT_EQ(Little16(wave, 32), 4);              // bytes a frame
  EXPECT_EQ(static_cast<int16_t>(Little16(wave, 48)), 300);
  EXPECT_EQ(static_cast<int16_t>(Little16(wave, 50)), -300);
}

// A file whose header is sound but whose sound breaks off: found by
// decoding it whole when the folder is read, not only when the game is
// written after every other mistake has been fixed.
TEST(TrackCheckTest, ASoundCutShortIsFoundBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;  // nullptr: the track is whole
  };
  const std::vector<uint8_t> flac = SoundBytes(Sound::Flac, 1, 8000, 16000);
  const std::vector<uint8_t> vorbis = SoundBytes(Sound::Vorbis, 2, 44100, 44100);
  const Case cases[] = {
      {"WholeFlac", flac, nullptr},
      {"FlacCutInHalf", CutTrack(flac, flac.size() / 2), "is FLAC that "},
      {"WholeVorbis", vorbis, nullptr},
      {"WholeWave", SoundBytes(Sound::Wave16, 1, 8000, 800), nullptr},
  };
  for (const Case& c : cases) {
    TrackInfo info;
    std::string error;
    EXPECT_TRUE(InspectTrack(c.bytes, info, error)) << c.name << ": the header alone looks whole";
    const bool whole = CheckTrack(c.bytes, info, error);
    std::vector<uint8_t> wave;
    std::string convertError;
    const bool converted = ConvertTrack(c.bytes, wave, convertError);
    if (c.message == nullptr) {
      EXPECT_TRUE(whole) << c.name << ": " << error;
      EXPECT_TRUE(converted) << c.name << ": " << convertError;
    } else {
      EXPECT_FALSE(whole) << c.name;
      EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
      EXPECT_FALSE(converted) << c.name;
      EXPECT_EQ(convertError, error) << c.name;
    }
  }
}

}  // namespace
}  // namespace washi::scene
