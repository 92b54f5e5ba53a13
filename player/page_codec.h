#pragma once

// A compact form for the pages kept for looking back. Every frame is the
// scene's paper with ink and pictures on it, so a frame is coded against
// the paper: runs of bare paper, runs of one colour, runs that repeat the
// row above, and the rest as it stands. A page of text keeps a few tens of
// kilobytes of its 675840 bytes.

#include <cstddef>
#include <cstdint>
#include <span>

namespace washi {

// The frames are the page: 640 x 352 pixels of blue, green and red.
inline constexpr int32_t CodecColumns = 640;
inline constexpr int32_t CodecRows = 352;
inline constexpr size_t CodecPixels = static_cast<size_t>(CodecColumns) * CodecRows;

// The most bytes a coded page can take: what EncodePage's `out` must hold.
inline constexpr size_t MaxEncodedPageBytes = CodecPixels * 4 + 16;

// Codes the frame whose top row is `row0` (`strideBytes` from one row to
// the one below, negative for a bottom-up bitmap) against `paper` (640 x
// 352 grey values) into `out`; returns the bytes used. Allocates nothing.
size_t EncodePage(const uint8_t* row0, std::ptrdiff_t strideBytes, const uint8_t* paper,
                  std::span<uint8_t, MaxEncodedPageBytes> out);

// Rebuilds the frame that `coded` came from into the rows at `row0`, with
// the same paper. False, with the rows in an unknown state, when `coded` is
// not a whole coded page.
bool DecodePage(std::span<const uint8_t> coded, const uint8_t* paper, uint8_t* row0,
                std::ptrdiff_t strideBytes);

}  // namespace washi
