#pragma once

// Little-endian fields one after the other, for the files that hold the
// engine's and the renderer's state. The writer appends; the reader never
// reads past the bytes it was given: once a read falls short it fails, and
// every later read fails too and yields 0, so a caller can read a whole
// record and ask once whether it was all there.

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "format/byte_order.h"

namespace washi {

class StateWriter {
 public:
  void U8(uint8_t value) { bytes_.push_back(value); }
  void U16(uint16_t value) {
    uint8_t at[2];
    WriteLe16(at, value);
    bytes_.insert(bytes_.end(), at, at + 2);
  }
  void U32(uint32_t value) {
    uint8_t at[4];
    WriteLe32(at, value);
    bytes_.insert(bytes_.end(), at, at + 4);
  }
  void U64(uint64_t value) {
    U32(static_cast<uint32_t>(value));
    U32(static_cast<uint32_t>(value >> 32));
  }
  // Signed fields keep their bits: two's complement of the same width.
  void I16(int16_t value) { U16(static_cast<uint16_t>(value)); }
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void Bytes(std::span<const uint8_t> values) { bytes_.insert(bytes_.end(), values.begin(), values.end()); }

  const std::vector<uint8_t>& Written() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

class StateReader {
 public:
  explicit StateReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t U8() {
    const uint8_t* at = Next(1);
    return at ? at[0] : 0;
  }
  uint16_t U16() {
    const uint8_t* at = Next(2);
    return at ? ReadLe16(at) : 0;
  }
  uint32_t U32() {
    const uint8_t* at = Next(4);
    return at ? ReadLe32(at) : 0;
  }
  uint64_t U64() {
    const uint64_t low = U32();
    return low | uint64_t{U32()} << 32;
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // Copies `out.size()` bytes, or zeroes `out` when they are not all there.
  void Bytes(std::span<uint8_t> out) {
    const uint8_t* at = Next(out.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = at ? at[i] : 0;
  }

  // False once any read fell short.
  bool Whole() const { return whole_; }
  size_t Remaining() const { return bytes_.size() - used_; }

 private:
  const uint8_t* Next(size_t count) {
    if (!whole_ || count > bytes_.size() - used_) {
      whole_ = false;
      return nullptr;
    }
    const uint8_t* at = bytes_.data() + used_;
    used_ += count;
    return at;
  }

  std::span<const uint8_t> bytes_;
  size_t used_ = 0;
  bool whole_ = true;
};

// One integer field in its own width: a state's field list, written once as
// a template over the field visitor, serves both directions with these.
template <typename Field>
void WriteField(StateWriter& writer, Field value) {
  static_assert(std::is_integral_v<Field> && (sizeof(Field) == 1 || sizeof(Field) == 2 || sizeof(Field) == 4));
  if constexpr (sizeof(Field) == 1) {
    writer.U8(static_cast<uint8_t>(value));
  } else if constexpr (sizeof(Field) == 2) {
    writer.U16(static_cast<uint16_t>(value));
  } else {
    writer.U32(static_cast<uint32_t>(value));
  }
}

template <typename Field>
void ReadField(StateReader& reader, Field& value) {
  static_assert(std::is_integral_v<Field> && (sizeof(Field) == 1 || sizeof(Field) == 2 || sizeof(Field) == 4));
  if constexpr (sizeof(Field) == 1) {
    value = static_cast<Field>(reader.U8());
  } else if constexpr (sizeof(Field) == 2) {
    value = static_cast<Field>(reader.U16());
  } else {
    value = static_cast<Field>(reader.U32());
  }
}

}  // namespace washi
