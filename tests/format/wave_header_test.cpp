// Which wave files a player takes as they are, from small headers: the
// compiler copies exactly these into a game and every player reads them, so
// a file one side takes and the other refuses is a track that never sounds.

#include "format/wave_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace washi {
namespace {

// Little-endian bytes and chunk tags, written as a file lays them out; kept
// as text, as GCC 12 misreads a byte vector grown byte by byte as an overflow.
class WaveBytes {
 public:
  WaveBytes& Tag(const char (&tag)[5]) {
    text_.append(tag, 4);
    return *this;
  }
  WaveBytes& U16(uint32_t value) {
    text_ += static_cast<char>(value & 0xFF);
    text_ += static_cast<char>((value >> 8) & 0xFF);
    return *this;
  }
  WaveBytes& U32(uint32_t value) {
    U16(value & 0xFFFF);
    return U16(value >> 16);
  }
  WaveBytes& Raw(const std::vector<uint8_t>& raw) {
    for (const uint8_t byte : raw) text_ += static_cast<char>(byte);
    return *this;
  }
  WaveBytes& Zeros(size_t count) {
    text_.append(count, '\0');
    return *this;
  }
  std::vector<uint8_t> Done() const { return std::vector<uint8_t>(text_.begin(), text_.end()); }

 private:
  std::string text_;
};

const std::vector<uint8_t> PcmGuid = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                      0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
const std::vector<uint8_t> FloatGuid = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                        0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Ambisonic B-format PCM: the same first bytes as PCM, another layout.
const std::vector<uint8_t> AmbisonicGuid = {0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xD3, 0x11,
                                            0x86, 0x44, 0xC8, 0xC1, 0xCA, 0x00, 0x00, 0x00};
// What a writer that sets only the format tag of the sub-format leaves.
const std::vector<uint8_t> TagOnlyGuid = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

WaveBytes Riff() {
  WaveBytes b;
  b.Tag("RIFF").U32(0).Tag("WAVE");
  return b;
}

// The 16 bytes every fmt chunk starts with.
WaveBytes& FormatStart(WaveBytes& b, uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  return b.U16(tag).U16(channels).U32(rate).U32(rate * align).U16(align).U16(bits);
}

std::vector<uint8_t> Plain(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t data = 4) {
  WaveBytes b = Riff();
  b.Tag("fmt ").U32(16);
  FormatStart(b, tag, channels, rate, bits);
  return b.Tag("data").U32(data).Zeros(data).Done();
}

// WAVE_FORMAT_EXTENSIBLE with a fmt chunk of `size` bytes (40 in full).
std::vector<uint8_t> Extensible(const std::vector<uint8_t>& guid, uint16_t bits = 16, uint32_t size = 40) {
  WaveBytes b = Riff();
  b.Tag("fmt ").U32(size);
  FormatStart(b, 0xFFFE, 2, 44100, bits).U16(22).U16(bits).U32(3).Raw(guid);
  std::vector<uint8_t> bytes = b.Done();
  bytes.resize(12 + 8 + size);
  WaveBytes whole;
  whole.Raw(bytes).Tag("data").U32(8).Zeros(8);
  return whole.Done();
}

struct HeaderCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* reason;  // empty when taken
  uint16_t channels = 0;
  uint16_t bits = 0;
  size_t dataOffset = 0;
  size_t dataBytes = 0;
};

TEST(WaveHeaderTest, PlayersTakePlainPcmOfTheirShapesOnly) {
  const char* const NotPcm = "its sound is not plain PCM";
  const char* const Shape = "its sound is not 8 or 16 bits, mono or stereo, at a rate above 0";
  const HeaderCase cases[] = {
      {"mono 8 bits", Plain(1, 1, 8000, 8), "", 1, 8, 44, 4},
      {"stereo 16 bits", Plain(1, 2, 44100, 16, 8), "", 2, 16, 44, 8},
      {"extensible with the PCM GUID", Extensible(PcmGuid), "", 2, 16, 68, 8},
      {"extensible with the float GUID", Extensible(FloatGuid), NotPcm},
      {"extensible whose GUID only starts as PCM's does", Extensible(AmbisonicGuid), NotPcm},
      {"extensible with the format tag alone in its sub-format", Extensible(TagOnlyGuid), NotPcm},
      {"extensible too short to hold its sub-format", Extensible(PcmGuid, 16, 26), NotPcm},
      {"extensible PCM of 24 bits", Extensible(PcmGuid, 24), Shape},
      {"float", Plain(3, 1, 44100, 32), NotPcm},
      {"24 bits", Plain(1, 1, 44100, 24), Shape},
      {"three channels", Plain(1, 3, 44100, 16), Shape},
      {"rate 0", Plain(1, 1, 0, 16), Shape},
      {"half a frame at the end is dropped", Plain(1, 2, 8000, 16, 6), "", 2, 16, 44, 4},
      {"a data chunk longer than the file is taken as far as it goes",
       [] {
         WaveBytes b = Riff();
         b.Tag("fmt ").U32(16);
         FormatStart(b, 1, 1, 8000, 16);
         return b.Tag("data").U32(4000).Zeros(9).Done();
       }(),
       "", 1, 16, 44, 8},
      {"a fmt chunk cut short", Riff().Tag("fmt ").U32(16).U16(1).U16(1).U32(8000).Done(),
       "its fmt chunk is cut short"},
      {"an odd chunk before fmt is skipped with its pad byte",
       [] {
         WaveBytes b = Riff();
         b.Tag("LIST").U32(3).Raw({'a', 'b', 'c', 0}).Tag("fmt ").U32(16);
         FormatStart(b, 1, 1, 8000, 8);
         return b.Tag("data").U32(2).Zeros(2).Done();
       }(),
       "", 1, 8, 56, 2},
      {"a chunk claiming 4 GB ends the walk without reading past the file",
       Riff().Tag("LIST").U32(0xFFFFFFFF).Zeros(4).Done(), "it has no fmt chunk"},
      {"not RIFF", WaveBytes().Tag("RIFX").U32(0).Tag("WAVE").Done(), "it is not a RIFF wave file"},
      {"no data chunk",
       [] {
         WaveBytes b = Riff();
         b.Tag("fmt ").U32(16);
         return FormatStart(b, 1, 1, 8000, 8).Done();
       }(),
       "it has no data chunk"},
      {"data before fmt", Riff().Tag("data").U32(2).Zeros(2).Done(), "its data chunk comes before any fmt chunk"},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    WaveHeader header;
    std::string reason;
    const bool taken = ReadPlayerWave(c.bytes, header, reason);
    EXPECT_EQ(taken ? std::string() : reason, c.reason);
    if (!taken) continue;
    EXPECT_EQ(header.Channels, c.channels);
    EXPECT_EQ(header.BitsPerSample, c.bits);
    EXPECT_EQ(header.BlockAlign, c.channels * c.bits / 8);
    EXPECT_EQ(header.DataOffset, c.dataOffset);
    EXPECT_EQ(header.DataBytes, c.dataBytes);
  }
}

}  // namespace
}  // namespace washi
