#pragma once

// zlib's deflate over a whole buffer, for both archive formats.

#include <cstdint>
#include <span>
#include <vector>

namespace washi::exporting {

enum class DeflateWrapping : uint8_t {
  Raw,   // bare deflate data: a zip entry
  Gzip,  // a .gz file: header, data, CRC and length
};

std::vector<uint8_t> DeflateBytes(std::span<const uint8_t> bytes, DeflateWrapping wrapping);

uint32_t Crc32(std::span<const uint8_t> bytes);

}  // namespace washi::exporting
