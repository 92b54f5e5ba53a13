#pragma once

// A renderer over its own scene memory, drawing into a page-sized frame with
// guard rows above and below it: a write outside the page lands in a guard
// and shows up as a changed guard byte, in plain builds as well.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "renderer/renderer.h"
#include "tools/blockwriter/block_writer.h"

namespace washi::testing {

enum class RowOrder { TopDown, BottomUp };

struct RendererFixture {
  static constexpr size_t RowBytes = PageWidth * 3;
  static constexpr size_t GuardBytes = RowBytes * 4;
  static constexpr uint8_t GuardValue = 0xA5;

  std::unique_ptr<SceneMemory> memory = std::make_unique<SceneMemory>();
  std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>(memory.get());
  std::vector<uint8_t> storage =
      std::vector<uint8_t>(GuardBytes + RowBytes * PageHeight + GuardBytes, GuardValue);
  RowOrder order = RowOrder::TopDown;

  explicit RendererFixture(RowOrder rowOrder = RowOrder::TopDown) : order(rowOrder) {
    uint8_t* page = storage.data() + GuardBytes;
    if (order == RowOrder::TopDown) {
      AttachFrameBuffer(*renderer, page, +1);
    } else {
      AttachFrameBuffer(*renderer, page + RowBytes * (PageHeight - 1), -1);
    }
    Fill(255);
  }

  // Where pixel (x, y) lives in memory, worked out from the row order alone.
  uint8_t* Pixel(int x, int y) {
    const int memoryRow = order == RowOrder::TopDown ? y : PageHeight - 1 - y;
    return storage.data() + GuardBytes + static_cast<size_t>(memoryRow) * RowBytes +
           static_cast<size_t>(x) * 3;
  }

  // Blue, green, red of a pixel, for comparisons.
  std::vector<int> Colour(int x, int y) {
    const uint8_t* p = Pixel(x, y);
    return {p[0], p[1], p[2]};
  }

  void Fill(uint8_t value) { std::fill_n(storage.data() + GuardBytes, RowBytes * PageHeight, value); }

  // One frame as the frame step makes it: the fades advance, then the frame
  // is drawn.
  void AdvanceAndDrawGlyphRuns() {
    AdvanceGlyphFades(*renderer);
    DrawGlyphRuns(*renderer);
  }
  void AdvanceAndDrawLayers(uint8_t layerAlphaLimit) {
    AdvanceLayerFades(*renderer, layerAlphaLimit);
    DrawLayers(*renderer);
  }

  bool GuardsIntact() const {
    const auto intact = [](auto first, auto last) {
      return std::all_of(first, last, [](uint8_t b) { return b == GuardValue; });
    };
    return intact(storage.begin(), storage.begin() + GuardBytes) &&
           intact(storage.end() - GuardBytes, storage.end());
  }

  // Places bytes in the block buffer and returns their position.
  Position Place(Position at, std::span<const uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), memory->BlockBuffer + at);
    return at;
  }

  // Places a glyph record and returns the position of its ink part, as the
  // line layout hands it to AddGlyphRun.
  Position PlaceGlyph(Position at, const GlyphSpec& glyph) {
    Place(at, GlyphRecordBytes(glyph));
    return at + 3;
  }
};

// Every pixel of the page that is not white, as (x, y) pairs.
inline std::vector<std::pair<int, int>> InkedPixels(RendererFixture& f) {
  std::vector<std::pair<int, int>> inked;
  for (int y = 0; y < PageHeight; ++y) {
    for (int x = 0; x < PageWidth; ++x) {
      const uint8_t* p = f.Pixel(x, y);
      if (p[0] != 255 || p[1] != 255 || p[2] != 255) inked.emplace_back(x, y);
    }
  }
  return inked;
}

}  // namespace washi::testing
