/*
 * Walks a RIFF WAVE file's chunks from offset 12, reading the fmt chunk into the header and
 * checking that its sound is PCM of a shape the player takes, then stops at the first data chunk
 * to record where its sound lies. Other chunks are skipped by their claimed size plus the pad
 * byte. Each failure sets `reason` and returns false.
 */
#include "format/wave_header.h"

#include <algorithm>
#include <cstring>

#include "format/byte_order.h"

namespace washi {

namespace {

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatExtensible = 0xFFFE;
// KSDATAFORMAT_SUBTYPE_PCM as it lies in the file. Only its first two bytes
// are the format tag: other sub-formats share those (the ambisonic PCM one
// among them), so the whole GUID is compared.
constexpr uint8_t PcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                      0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// The fmt chunk's bytes up to the end of the sub-format.
constexpr size_t ExtensibleFormatSize = 40;
// The fmt body's 16 base bytes, cbSize, valid bits and channel mask come before the sub-format.
constexpr size_t SubFormatAt = 24;

// Only the four tag bytes are compared, not the literal's NUL.
bool TagIs(const uint8_t* at, const char (&tag)[5]) {
  return std::memcmp(at, tag, 4) == 0;
}

// `available` is what the file holds of the fmt chunk; an extensible one shorter than 40 bytes is
// not taken as PCM.
bool IsPlainPcm(const uint8_t* format, size_t available) {
  const uint16_t tag = ReadLe16(format);
  if (tag == FormatPcm) return true;
  return tag == FormatExtensible && available >= ExtensibleFormatSize &&
         std::memcmp(format + SubFormatAt, PcmSubFormat, sizeof PcmSubFormat) == 0;
}

}  // namespace

bool ReadPlayerWave(std::span<const uint8_t> bytes, WaveHeader& header, std::string& reason) {
  // Starting from zeros, fields this call never reaches stay 0.
  header = WaveHeader{};
  if (bytes.size() < 12 || !TagIs(bytes.data(), "RIFF") || !TagIs(bytes.data() + 8, "WAVE")) {
    reason = "it is not a RIFF wave file";
    return false;
  }
  bool haveFormat = false;
  // A chunk header needs 8 bytes left; 64-bit arithmetic keeps body + size from wrapping for a
  // size near 4 GiB.
  for (uint64_t at = 12; at + 8 <= bytes.size();) {
    const uint8_t* chunk = bytes.data() + at;
    const uint32_t size = ReadLe32(chunk + 4);
    const uint64_t body = at + 8;
    // A chunk's claimed size is cut to the bytes left: a claim of 1000 with 600 left gives 600.
    const size_t available = static_cast<size_t>(std::min<uint64_t>(size, bytes.size() - body));
    if (TagIs(chunk, "fmt ")) {
      // The reads at offsets 2, 4 and 14 need the first 16 bytes.
      if (available < 16) {
        reason = "its fmt chunk is cut short";
        return false;
      }
      const uint8_t* format = chunk + 8;
      // Read before the PCM check, so on that failure the header still holds them.
      header.Channels = ReadLe16(format + 2);
      header.SamplesPerSecond = ReadLe32(format + 4);
      header.BitsPerSample = ReadLe16(format + 14);
      if (!IsPlainPcm(format, available)) {
        reason = "its sound is not plain PCM";
        return false;
      }
      if ((header.Channels != 1 && header.Channels != 2) ||
          (header.BitsPerSample != 8 && header.BitsPerSample != 16) || header.SamplesPerSecond == 0) {
        reason = "its sound is not 8 or 16 bits, mono or stereo, at a rate above 0";
        return false;
      }
      // Stereo 16-bit gives 4. Channels of at least 1 and bits of at least 8 keep it above 0, so
      // the modulo below never divides by zero.
      header.BlockAlign = static_cast<uint16_t>(header.Channels * header.BitsPerSample / 8);
      haveFormat = true;
    } else if (TagIs(chunk, "data")) {
      if (!haveFormat) {
        reason = "its data chunk comes before any fmt chunk";
        return false;
      }
      header.DataOffset = static_cast<size_t>(body);
      // 1003 available bytes at a BlockAlign of 4 give 1000; a trailing partial frame is dropped.
      header.DataBytes = available - available % header.BlockAlign;
      return true;
    }
    // Chunks are padded to an even length.
    at = body + size + (size & 1);
  }
  // Reached when the chunks run out before any data chunk; a later fmt chunk would have
  // overwritten an earlier one.
  reason = haveFormat ? "it has no data chunk" : "it has no fmt chunk";
  return false;
}

}  // namespace washi
