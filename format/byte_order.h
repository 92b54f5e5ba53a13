#pragma once

// Byte order of the formats: script operands are big-endian; the picture
// instruction's x and y, every PictureRecord field and the save file are
// little-endian. Every reader and writer of those bytes goes through these.

#include <cstdint>

namespace washi {

constexpr uint16_t ReadLe16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

constexpr uint32_t ReadLe32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

constexpr uint16_t ReadBe16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

constexpr uint32_t ReadBe24(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 16 | uint32_t{bytes[1]} << 8 | bytes[2];
}

constexpr void WriteLe16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>(value >> 8);
}

constexpr void WriteLe32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}

constexpr void WriteBe16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value & 0xFF);
}

// Writes the low 24 bits of `value`.
constexpr void WriteBe24(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>((value >> 16) & 0xFF);
  at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
  at[2] = static_cast<uint8_t>(value & 0xFF);
}

}  // namespace washi
