/*
 * Provides the two sums the state files use. The CRC table is built once at compile time, so Crc32
 * needs one table lookup per byte. On empty input Crc32 gives 0 and FingerprintBytes gives its
 * starting value.
 */
#include "format/checksums.h"

#include <array>

namespace washi {

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Each entry is its index shifted through eight steps of the reflected polynomial.
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> CrcTable = MakeCrcTable();

}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const uint8_t b : bytes) crc = CrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

uint64_t FingerprintBytes(std::span<const uint8_t> bytes) {
  uint64_t hash = 0xCBF29CE484222325u;
  for (const uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001B3u;
  }
  return hash;
}

}  // namespace washi
