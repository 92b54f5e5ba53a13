#include "backends/win32/wave_file.h"

#include <algorithm>
#include <cstring>

namespace washi {

namespace {

uint16_t Little16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t Little32(std::span<const uint8_t> bytes, size_t at) {
  return Little16(bytes, at) | static_cast<uint32_t>(Little16(bytes, at + 2)) << 16;
}

bool TagIs(std::span<const uint8_t> bytes, size_t at, const char (&tag)[5]) {
  return std::memcmp(bytes.data() + at, tag, 4) == 0;
}

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatExtensible = 0xFFFE;

}  // namespace

int64_t WaveSound::LengthMs() const {
  if (SamplesPerSecond == 0 || BlockAlign == 0) return 0;
  const auto frames = static_cast<int64_t>(Samples.size() / BlockAlign);
  return (frames * 1000 + SamplesPerSecond - 1) / SamplesPerSecond;
}

bool ReadWaveSound(std::span<const uint8_t> bytes, WaveSound& sound, std::string& reason) {
  sound = WaveSound{};
  if (bytes.size() < 12 || !TagIs(bytes, 0, "RIFF") || !TagIs(bytes, 8, "WAVE")) {
    reason = "it is not a RIFF wave file";
    return false;
  }
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = Little32(bytes, at + 4);
    const size_t body = at + 8;
    const size_t available = std::min<size_t>(size, bytes.size() - body);
    if (TagIs(bytes, at, "fmt ")) {
      if (available < 16) {
        reason = "its fmt chunk is cut short";
        return false;
      }
      const uint16_t tag = Little16(bytes, body);
      bool pcm = tag == FormatPcm;
      if (tag == FormatExtensible && available >= 26) pcm = Little16(bytes, body + 24) == FormatPcm;
      sound.Channels = Little16(bytes, body + 2);
      sound.SamplesPerSecond = Little32(bytes, body + 4);
      sound.BitsPerSample = Little16(bytes, body + 14);
      if (!pcm) {
        reason = "its sound is not plain PCM";
        return false;
      }
      if ((sound.Channels != 1 && sound.Channels != 2) ||
          (sound.BitsPerSample != 8 && sound.BitsPerSample != 16) || sound.SamplesPerSecond == 0) {
        reason = "its sound is not 8 or 16 bits, mono or stereo, at a rate above 0";
        return false;
      }
      sound.BlockAlign = static_cast<uint16_t>(sound.Channels * sound.BitsPerSample / 8);
      haveFormat = true;
    } else if (TagIs(bytes, at, "data")) {
      if (!haveFormat) {
        reason = "its data chunk comes before any fmt chunk";
        return false;
      }
      const size_t whole = available - available % sound.BlockAlign;
      sound.Samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                           bytes.begin() + static_cast<std::ptrdiff_t>(body + whole));
      return true;
    }
    // Chunks are padded to an even length.
    at = body + static_cast<size_t>(size) + (size & 1);
  }
  reason = haveFormat ? "it has no data chunk" : "it has no fmt chunk";
  return false;
}

}  // namespace washi
