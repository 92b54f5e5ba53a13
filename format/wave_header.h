#pragma once

// Track wave files as every player takes them as they are: RIFF WAVE of
// plain PCM (WAVE_FORMAT_PCM, or WAVE_FORMAT_EXTENSIBLE whose sub-format is
// the PCM GUID), 8 or 16 bits, mono or stereo, at any rate above 0, with its
// fmt chunk before its data chunk. The scene compiler copies such a file
// into the game unchanged and converts every other track, so what one player
// takes, every player must.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace washi {

// The sound's PCM format as its fmt chunk gives it.
struct WaveFormat {
  uint16_t Channels = 0;
  uint32_t SamplesPerSecond = 0;
  uint16_t BitsPerSample = 0;
  uint16_t BlockAlign = 0;  // bytes a frame: every channel's sample once
};

struct WaveHeader : WaveFormat {
  // Where the data chunk's sound starts in the file, and its bytes as far as
  // the file holds them, whole frames only.
  size_t DataOffset = 0;
  size_t DataBytes = 0;
};

// Reads the header of a wave file a player takes. On failure returns false
// with `reason` saying what is wrong with the file ("its sound is not plain
// PCM"); a data chunk that claims more than the file holds is taken as far as
// it goes.
bool ReadPlayerWave(std::span<const uint8_t> bytes, WaveHeader& header, std::string& reason);

}  // namespace washi
