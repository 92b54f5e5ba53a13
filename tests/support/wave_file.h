#pragma once

// Wave files made up on the spot, for tests that play tracks.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace washi::testing {

// A PCM wave file: `data` holds the sample bytes as they go into the data
// chunk (little-endian, channels interleaved).
inline void WriteWave(const std::filesystem::path& path, uint32_t rate, uint16_t bits, uint16_t channels,
                      const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary);
  const auto u32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i)));
  };
  const auto u16 = [&out](uint16_t v) {
    out.put(static_cast<char>(v));
    out.put(static_cast<char>(v >> 8));
  };
  const auto blockAlign = static_cast<uint16_t>(channels * bits / 8);
  out << "RIFF";
  u32(static_cast<uint32_t>(36 + data.size()));
  out << "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(channels);
  u32(rate);
  u32(rate * blockAlign);
  u16(blockAlign);
  u16(bits);
  out << "data";
  u32(static_cast<uint32_t>(data.size()));
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// 16-bit samples as the bytes of a data chunk.
inline std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes;
  for (int16_t s : samples) {
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s)));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  return bytes;
}

}  // namespace washi::testing
