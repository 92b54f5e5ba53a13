/*
 * Packs a page of CodecPixels three-byte pixels into run commands and unpacks them into a frame of
 * any row stride. The encoder walks pixels in raster order. At each pixel it measures how far
 * paper-grey, repeat-previous and copy-above runs reach, and emits the longest. Pixels no run
 * covers are gathered into literal runs. The decoder replays the commands and rejects any stream
 * that is malformed or leaves pixels unfilled.
 */
#include "player/page_codec.h"

#include <cstring>

namespace washi {

namespace {

// A command byte: the kind in its top two bits, the run length in the rest
// (1 to 63 as 0 to 62; 63 means 64 plus a variable-length number after it).
enum RunKind : uint8_t {
  RunPaper = 0,    // the paper's grey
  RunColour = 1,   // the colour of the pixel before the run
  RunAbove = 2,    // each pixel as the one in the row above
  RunLiteral = 3,  // the pixels follow, three bytes each
};
// Counts 1 to 63 fit in the command byte as count - 1. All six low bits set means an extended
// count follows.
constexpr uint32_t ShortRunLimit = 63;

class FrameRows {
 public:
  FrameRows(const uint8_t* row0, std::ptrdiff_t strideBytes) : row0_(row0), stride_(strideBytes) {}
  const uint8_t* Pixel(size_t index) const {
    return row0_ + static_cast<std::ptrdiff_t>(index / CodecColumns) * stride_ + (index % CodecColumns) * 3;
  }

 private:
  const uint8_t* row0_;
  std::ptrdiff_t stride_;
};

bool SamePixel(const uint8_t* a, const uint8_t* b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

bool IsPaper(const uint8_t* pixel, uint8_t grey) {
  return pixel[0] == grey && pixel[1] == grey && pixel[2] == grey;
}

class Writer {
 public:
  explicit Writer(std::span<uint8_t, MaxEncodedPageBytes> out) : out_(out) {}
  void Command(RunKind kind, size_t count) {
    if (count <= ShortRunLimit) {
      // For example, a paper run of 10 is the byte 0x09, and a single literal pixel is 0xC0.
      Byte(static_cast<uint8_t>(kind << 6 | (count - 1)));
      return;
    }
    Byte(static_cast<uint8_t>(kind << 6 | ShortRunLimit));
    // The extended part holds count - 64 in 7-bit groups, low group first, with the high bit set
    // on all but the last. For a run of 200 the rest is 136, written as 0x88 then 0x01.
    size_t rest = count - ShortRunLimit - 1;
    do {
      const auto low = static_cast<uint8_t>(rest & 0x7F);
      rest >>= 7;
      Byte(rest != 0 ? static_cast<uint8_t>(low | 0x80) : low);
    } while (rest != 0);
  }
  void Pixel(const uint8_t* pixel) {
    std::memcpy(&out_[used_], pixel, 3);
    used_ += 3;
  }
  size_t Used() const { return used_; }

 private:
  void Byte(uint8_t value) { out_[used_++] = value; }
  std::span<uint8_t, MaxEncodedPageBytes> out_;
  size_t used_ = 0;
};

}  // namespace

size_t EncodePage(const uint8_t* row0, std::ptrdiff_t strideBytes, const uint8_t* paper,
                  std::span<uint8_t, MaxEncodedPageBytes> out) {
  const FrameRows frame(row0, strideBytes);
  Writer writer(out);
  size_t literalStart = 0;
  size_t literalCount = 0;
  auto flushLiteral = [&] {
    if (literalCount == 0) return;
    writer.Command(RunLiteral, literalCount);
    for (size_t i = literalStart; i < literalStart + literalCount; ++i) writer.Pixel(frame.Pixel(i));
    literalCount = 0;
  };

  for (size_t i = 0; i < CodecPixels;) {
    size_t paperRun = 0;
    while (i + paperRun < CodecPixels && IsPaper(frame.Pixel(i + paperRun), paper[i + paperRun])) ++paperRun;
    size_t colourRun = 0;
    // A colour run needs a pixel before it, and an above run needs a whole row before it. Without
    // one the run stays 0.
    if (i > 0) {
      const uint8_t* before = frame.Pixel(i - 1);
      while (i + colourRun < CodecPixels && SamePixel(frame.Pixel(i + colourRun), before)) ++colourRun;
    }
    size_t aboveRun = 0;
    if (i >= CodecColumns) {
      while (i + aboveRun < CodecPixels &&
             SamePixel(frame.Pixel(i + aboveRun), frame.Pixel(i + aboveRun - CodecColumns)))
        ++aboveRun;
    }

    RunKind kind = RunPaper;
    size_t run = paperRun;
    // A later kind wins only when strictly longer, so ties favour paper, then colour. Paper 5,
    // colour 5 and above 8 gives an above run of 8.
    if (colourRun > run) kind = RunColour, run = colourRun;
    if (aboveRun > run) kind = RunAbove, run = aboveRun;
    // Consecutive uncovered pixels share one literal command.
    if (run == 0) {
      if (literalCount == 0) literalStart = i;
      ++literalCount;
      ++i;
      continue;
    }
    // The pending literal is written first so that commands stay in pixel order.
    flushLiteral();
    writer.Command(kind, run);
    i += run;
  }
  flushLiteral();
  return writer.Used();
}

bool DecodePage(std::span<const uint8_t> coded, const uint8_t* paper, uint8_t* row0,
                std::ptrdiff_t strideBytes) {
  auto pixel = [&](size_t index) {
    return row0 + static_cast<std::ptrdiff_t>(index / CodecColumns) * strideBytes +
           (index % CodecColumns) * 3;
  };
  size_t at = 0;
  size_t index = 0;
  while (at < coded.size()) {
    const uint8_t command = coded[at++];
    const auto kind = static_cast<RunKind>(command >> 6);
    size_t count = (command & ShortRunLimit) + 1u;
    if (count > ShortRunLimit) {
      size_t rest = 0;
      int shift = 0;
      for (;;) {
        // A stream that is cut short fails, and so does a fifth 7-bit group.
        if (at >= coded.size() || shift > 21) return false;
        const uint8_t part = coded[at++];
        rest |= static_cast<size_t>(part & 0x7F) << shift;
        shift += 7;
        if ((part & 0x80) == 0) break;
      }
      count = ShortRunLimit + 1 + rest;
    }
    // Written as a subtraction, so that index + count cannot overflow.
    if (count > CodecPixels - index) return false;
    switch (kind) {
      case RunPaper:
        for (size_t end = index + count; index < end; ++index) std::memset(pixel(index), paper[index], 3);
        break;
      case RunColour: {
        // The same conditions as the encoder's, so no read falls before pixel 0.
        if (index == 0) return false;
        uint8_t colour[3];
        std::memcpy(colour, pixel(index - 1), 3);
        for (size_t end = index + count; index < end; ++index) std::memcpy(pixel(index), colour, 3);
        break;
      }
      case RunAbove:
        if (index < CodecColumns) return false;
        for (size_t end = index + count; index < end; ++index)
          std::memcpy(pixel(index), pixel(index - CodecColumns), 3);
        break;
      case RunLiteral:
        if (count * 3 > coded.size() - at) return false;
        for (size_t end = index + count; index < end; ++index, at += 3)
          std::memcpy(pixel(index), &coded[at], 3);
        break;
    }
  }
  // A stream that ends before every pixel is written fails.
  return index == CodecPixels;
}

}  // namespace washi
