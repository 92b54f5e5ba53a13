#pragma once

// A track's wave file as waveOut plays it: the PCM format from its fmt chunk
// and the samples of its data chunk, untouched (the system's wave mapper
// converts them to whatever the device takes).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "format/wave_header.h"

namespace washi {

struct WaveSound : WaveFormat {
  // Whole frames only.
  std::vector<uint8_t> Samples;

  // The sound's length, rounded up: a file with any sound at all has a
  // length its position can stay below while it plays.
  int64_t LengthMs() const;
};

// Reads a wave file that players take (format/wave_header.h). On failure
// returns false with `reason` saying what is wrong with the file; a data
// chunk that claims more than the file holds is read as far as it goes.
bool ReadWaveSound(std::span<const uint8_t> bytes, WaveSound& sound, std::string& reason);

}  // namespace washi
