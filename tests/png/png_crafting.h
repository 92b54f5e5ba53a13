#pragma once

// PNG files made by hand for the decoder's tests: any colour type, depth,
// palette and transparency, interlaced or not, with the image data stored
// uncompressed so that no encoder under test is needed to make them.

#include <cstdint>
#include <string>
#include <vector>

namespace washi::png::testing {

inline uint32_t Crc32(const uint8_t* bytes, size_t length) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

inline void PutChunk(std::vector<uint8_t>& out, const std::string& type, const std::vector<uint8_t>& data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> typed(type.begin(), type.end());
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

// A zlib stream of stored blocks holding `data`.
inline std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t length = std::min<size_t>(65535, data.size() - at);
    out.push_back(at + length == data.size() ? 1 : 0);
    out.push_back(static_cast<uint8_t>(length));
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(~length));
    out.push_back(static_cast<uint8_t>(~length >> 8));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < data.size());
  uint32_t a = 1, b = 0;
  for (const uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian(out, (b << 16) | a);
  return out;
}

struct CraftedPng {
  uint32_t width = 1, height = 1;
  uint8_t bitDepth = 8, colourType = 2, interlace = 0;
  std::vector<uint8_t> palette;       // PLTE's bytes, if any
  std::vector<uint8_t> transparency;  // tRNS's bytes, if any
  // The raw image data: for each pass, each row's filter byte and samples.
  std::vector<uint8_t> rows;
};

inline std::vector<uint8_t> Craft(const CraftedPng& png) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBigEndian(header, png.width);
  PutBigEndian(header, png.height);
  header.insert(header.end(), {png.bitDepth, png.colourType, 0, 0, png.interlace});
  PutChunk(out, "IHDR", header);
  if (!png.palette.empty()) PutChunk(out, "PLTE", png.palette);
  if (!png.transparency.empty()) PutChunk(out, "tRNS", png.transparency);
  PutChunk(out, "IDAT", StoredZlib(png.rows));
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace washi::png::testing
