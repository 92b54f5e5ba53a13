// Reading a track's wave file for waveOut: the formats it takes, and what it
// says of a file it cannot play.

#include "backends/win32/wave_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace washi {
namespace {

// A wave file from its parts; `claimedData` (when not 0) is the size the
// data chunk's header gives instead of the bytes that follow.
struct WaveParts {
  // The format tag written in the fmt chunk; 1 is PCM and 0xFFFE the extensible form.
  uint16_t Tag = 1;
  uint16_t Channels = 1;
  uint32_t Rate = 8000;
  uint16_t Bits = 8;
  // The count of data bytes actually written after the data chunk's header.
  size_t DataBytes = 8;
  // The fmt chunk's stated size; the body is padded with zeros or cut to exactly this many bytes,
  // and 40 or more adds the extensible fields.
  uint32_t FormatSize = 16;
  // False writes the data chunk before the fmt chunk.
  bool FormatFirst = true;
  bool WithData = true;
  bool WithFormat = true;
  std::string ExtraChunk;  // a chunk of odd length before fmt, to be skipped with its pad byte
  uint32_t ClaimedData = 0;
  uint16_t SubFormat = 1;  // for WAVE_FORMAT_EXTENSIBLE: the format tag its GUID carries
};

// Starts from the defaults (mono, 8 bits, 8000 Hz, 8 data bytes) and applies one captureless
// lambda, so each case lists only what differs.
WaveParts Adjusted(void (*adjust)(WaveParts&)) {
  WaveParts parts;
  adjust(parts);
  return parts;
}

std::vector<uint8_t> MakeWave(const WaveParts& parts) {
  // Built as text: GCC 12 misreads a byte vector grown byte by byte as an
  // overflow.
  std::string out;
  // Writes the low 16 bits, low byte first; u32 below writes its low half first, giving
  // little-endian order throughout.
  auto u16 = [&out](uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  auto tag = [&out](const char* t) { out.append(t, 4); };
  tag("RIFF");
  u32(0);  // readers go by the chunks, not by this
  tag("WAVE");
  if (!parts.ExtraChunk.empty()) {
    tag("LIST");
    u32(static_cast<uint32_t>(parts.ExtraChunk.size()));
    out += parts.ExtraChunk;
    if (parts.ExtraChunk.size() % 2 != 0) out += '\0';
  }
  // Derived from Channels and Bits and used for both the byte rate and the block align, so odd
  // formats stay consistent and only the reader's format check can reject them.
  const uint16_t align = static_cast<uint16_t>(parts.Channels * parts.Bits / 8);
  auto format = [&] {
    tag("fmt ");
    u32(parts.FormatSize);
    // Offset of the chunk body, so the resize below pads or cuts it to exactly FormatSize: 18 adds
    // two zero bytes, and 40 fits the 16 base bytes plus 24 extension bytes exactly.
    const size_t start = out.size();
    u16(parts.Tag);
    u16(parts.Channels);
    u32(parts.Rate);
    u32(parts.Rate * align);
    u16(align);
    u16(parts.Bits);
    if (parts.FormatSize >= 40) {
      // The extension's size field: 22 extension bytes follow it.
      u16(22);
      u16(parts.Bits);
      u32(3);
      // The sub-format GUID: the format tag, then the rest all such GUIDs share.
      u32(parts.SubFormat);
      out.append("\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 12);
    }
    out.resize(start + parts.FormatSize, '\0');
  };
  auto data = [&] {
    tag("data");
    // A nonzero ClaimedData replaces the real size in the header, letting a chunk claim more bytes
    // than the file holds.
    u32(parts.ClaimedData != 0 ? parts.ClaimedData : static_cast<uint32_t>(parts.DataBytes));
    // Bytes run 1, 2, 3 and so on, wrapping to 0 after 255, so the first kept sample byte is
    // always 1.
    for (size_t i = 0; i < parts.DataBytes; ++i) out += static_cast<char>((i + 1) & 0xFF);
  };
  if (parts.FormatFirst && parts.WithFormat) format();
  if (parts.WithData) data();
  if (!parts.FormatFirst && parts.WithFormat) format();
  return std::vector<uint8_t>(out.begin(), out.end());
}

struct Readable {
  const char* name;
  WaveParts parts;
  uint16_t channels;
  uint16_t bits;
  // Despite the label, this is compared with Samples.size(), which counts bytes of whole frames.
  // E.g. in HalfFrameIsDropped the block align is 2 × 16 / 8 = 4, so of 6 bytes only 4 remain.
  size_t samples;  // whole frames kept
  // Frames divided by rate in milliseconds, rounded up: 8000 frames at 8000 Hz give 1000, 441 at
  // 44100 give 10, and one frame, 0.125 ms, gives 1.
  int64_t lengthMs;
};

class ReadableWaves : public ::testing::TestWithParam<Readable> {};

TEST_P(ReadableWaves, GiveTheirFormatAndWholeFrames) {
  const Readable& c = GetParam();
  WaveSound sound;
  std::string reason;
  ASSERT_TRUE(ReadWaveSound(MakeWave(c.parts), sound, reason)) << reason;
  EXPECT_EQ(sound.Channels, c.channels);
  EXPECT_EQ(sound.BitsPerSample, c.bits);
  EXPECT_EQ(sound.SamplesPerSecond, c.parts.Rate);
  EXPECT_EQ(sound.BlockAlign, c.channels * c.bits / 8);
  ASSERT_EQ(sound.Samples.size(), c.samples);
  if (!sound.Samples.empty()) {
    EXPECT_EQ(sound.Samples[0], 1) << "the data chunk's first byte";
  }
  EXPECT_EQ(sound.LengthMs(), c.lengthMs);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ReadableWaves,
    ::testing::Values(Readable{"Mono8", Adjusted([](WaveParts& p) {
                                 p.Rate = 8000;
                                 p.DataBytes = 8000;
                               }),
                               1, 8, 8000, 1000},
                      Readable{"Stereo16", Adjusted([](WaveParts& p) {
                                 p.Channels = 2;
                                 p.Rate = 44100;
                                 p.Bits = 16;
                                 p.DataBytes = 4 * 441;
                               }),
                               2, 16, 4 * 441, 10},
                      // One frame of 8000 a second lasts 0.125 ms: any sound has a length.
                      Readable{"OneFrameRoundsUp", Adjusted([](WaveParts& p) { p.DataBytes = 1; }), 1, 8, 1,
                               1},
                      Readable{"HalfFrameIsDropped", Adjusted([](WaveParts& p) {
                                 p.Channels = 2;
                                 p.Bits = 16;
                                 p.DataBytes = 6;
                               }),
                               2, 16, 4, 1},
                      Readable{"NoSoundAtAll", Adjusted([](WaveParts& p) { p.DataBytes = 0; }), 1, 8, 0, 0},
                      Readable{"ExtensiblePcm", Adjusted([](WaveParts& p) {
                                 p.Tag = 0xFFFE;
                                 p.Bits = 16;
                                 p.DataBytes = 16;
                                 p.FormatSize = 40;
                               }),
                               1, 16, 16, 1},
                      Readable{"OddChunkBeforeFormat", Adjusted([](WaveParts& p) {
                                 p.DataBytes = 8;
                                 p.ExtraChunk = "abc";
                               }),
                               1, 8, 8, 1},
                      Readable{"LongerFormatChunk", Adjusted([](WaveParts& p) {
                                 p.DataBytes = 8;
                                 p.FormatSize = 18;
                               }),
                               1, 8, 8, 1},
                      // A data chunk that claims more than the file holds plays what is there.
                      Readable{"DataCutShort", Adjusted([](WaveParts& p) {
                                 p.Bits = 16;
                                 p.DataBytes = 9;
                                 // Only 9 of the claimed 4000 bytes exist; at 2 bytes a frame, 8
                                 // are kept (4 frames, 0.5 ms, rounded up to 1).
                                 p.ClaimedData = 4000;
                               }),
                               1, 16, 8, 1}),
    [](const auto& param) { return std::string(param.param.name); });

struct Unreadable {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* reason;
};

class UnreadableWaves : public ::testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableWaves, SayWhatIsWrong) {
  const Unreadable& c = GetParam();
  WaveSound sound;
  std::string reason;
  EXPECT_FALSE(ReadWaveSound(c.bytes, sound, reason));
  EXPECT_EQ(reason, c.reason);
  // A failed read must leave the sound with no samples.
  EXPECT_TRUE(sound.Samples.empty());
}

// Cuts a valid file short, e.g. to its 12-byte RIFF and WAVE header with no chunks after it.
std::vector<uint8_t> CutTo(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, UnreadableWaves,
    ::testing::Values(
        Unreadable{"Empty", {}, "it is not a RIFF wave file"},
        Unreadable{
            "NotRiff", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "it is not a RIFF wave file"},
        Unreadable{"NoChunks", CutTo(MakeWave(WaveParts{}), 12), "it has no fmt chunk"},
        Unreadable{"NoData", MakeWave(Adjusted([](WaveParts& p) { p.WithData = false; })),
                   "it has no data chunk"},
        Unreadable{"NoFormat", MakeWave(Adjusted([](WaveParts& p) { p.WithFormat = false; })),
                   "its data chunk comes before any fmt chunk"},
        Unreadable{"DataBeforeFormat", MakeWave(Adjusted([](WaveParts& p) { p.FormatFirst = false; })),
                   "its data chunk comes before any fmt chunk"},
        Unreadable{"FormatCutShort",
                   CutTo(MakeWave(Adjusted([](WaveParts& p) { p.WithData = false; })), 12 + 8 + 10),
                   "its fmt chunk is cut short"},
        Unreadable{"Float", MakeWave(Adjusted([](WaveParts& p) {
                     // IEEE float is refused even at 32 bits, so the failure is the PCM check
                     // rather than the bit-depth check.
                     p.Tag = 3;
                     p.Bits = 32;
                   })),
                   "its sound is not plain PCM"},
        Unreadable{"ExtensibleFloat", MakeWave(Adjusted([](WaveParts& p) {
                     // The outer tag says extensible, but the sub-format carries tag 3, so the
                     // reader must look inside the extension.
                     p.Tag = 0xFFFE;
                     p.FormatSize = 40;
                     p.SubFormat = 3;
                   })),
                   "its sound is not plain PCM"},
        Unreadable{"TwentyFourBits", MakeWave(Adjusted([](WaveParts& p) { p.Bits = 24; })),
                   "its sound is not 8 or 16 bits, mono or stereo, at a rate above 0"},
        Unreadable{"ThreeChannels", MakeWave(Adjusted([](WaveParts& p) { p.Channels = 3; })),
                   "its sound is not 8 or 16 bits, mono or stereo, at a rate above 0"},
        Unreadable{"RateZero", MakeWave(Adjusted([](WaveParts& p) { p.Rate = 0; })),
                   "its sound is not 8 or 16 bits, mono or stereo, at a rate above 0"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace washi
