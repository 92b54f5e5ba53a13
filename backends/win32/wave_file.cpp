/*
 * Reads a wave file into a WaveSound (the header's format plus the data chunk's bytes) and gives
 * the sound's length in milliseconds.
 */
#include "backends/win32/wave_file.h"

namespace washi {

int64_t WaveSound::LengthMs() const {
  if (SamplesPerSecond == 0 || BlockAlign == 0) return 0;
  const auto frames = static_cast<int64_t>(Samples.size() / BlockAlign);
  // Ceiling division: one frame at 44100 per second gives (1000 + 44099) / 44100 = 1 ms, not 0.
  return (frames * 1000 + SamplesPerSecond - 1) / SamplesPerSecond;
}

bool ReadWaveSound(std::span<const uint8_t> bytes, WaveSound& sound, std::string& reason) {
  sound = WaveSound{};
  WaveHeader header;
  if (!ReadPlayerWave(bytes, header, reason)) return false;
  static_cast<WaveFormat&>(sound) = header;
  const auto data = bytes.subspan(header.DataOffset, header.DataBytes);
  sound.Samples.assign(data.begin(), data.end());
  return true;
}

}  // namespace washi
