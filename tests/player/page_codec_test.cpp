// The pages kept for looking back: coded against the paper and rebuilt
// byte for byte, damaged codings refused, and a hundred pages of text kept
// in well under ten megabytes.

#include "player/page_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <vector>

#include "engine/engine.h"
#include "player/page_history.h"
#include "testing/memory_host.h"
#include "tools/blockwriter/block_writer.h"

namespace washi {
namespace {

// Frames hold three bytes per pixel; the paper holds one grey per pixel.
constexpr size_t FrameBytes = CodecPixels * 3;

// The output buffer has room for the largest coding and lives on the heap. used is the byte count
// EncodePage returns, and Bytes views only that written prefix.
struct Coded {
  std::unique_ptr<std::array<uint8_t, MaxEncodedPageBytes>> room =
      std::make_unique<std::array<uint8_t, MaxEncodedPageBytes>>();
  size_t used = 0;
  std::span<const uint8_t> Bytes() const { return {room->data(), used}; }
};

// A paper of fine grain, as the engine's is.
std::vector<uint8_t> GrainyPaper() {
  std::vector<uint8_t> paper(CodecPixels);
  // A fixed seed makes the same paper on every run, with greys from 200 to 239.
  std::mt19937 random(7);
  for (uint8_t& grey : paper) grey = static_cast<uint8_t>(200 + random() % 40);
  return paper;
}

using Painter = std::function<void(size_t pixel, uint8_t* bgr, const std::vector<uint8_t>& paper)>;

// Frame hands each pixel's three-byte slot to the painter, together with the paper, so a painter
// can copy or vary the paper at that pixel.
std::vector<uint8_t> Frame(const std::vector<uint8_t>& paper, const Painter& paint) {
  std::vector<uint8_t> frame(FrameBytes);
  for (size_t i = 0; i < CodecPixels; ++i) paint(i, &frame[i * 3], paper);
  return frame;
}

// A pixel that equals the paper grey in all three bytes is the case the codec codes against the
// paper.
void Paper(size_t i, uint8_t* bgr, const std::vector<uint8_t>& paper) {
  std::memset(bgr, paper[i], 3);
}

// Each kind of frame is coded against the paper, decoded, and must match byte for byte.
TEST(PageCodec, EveryKindOfFrameComesBackByteForByte) {
  const std::vector<uint8_t> paper = GrainyPaper();
  std::mt19937 random(11);
  struct Case {
    const char* what;
    Painter paint;
  };
  const Case kCases[] = {
      {"bare paper", Paper},
      {"one colour", [](size_t, uint8_t* p, const auto&) { p[0] = 10, p[1] = 20, p[2] = 30; }},
      {"noise",
       [&random](size_t, uint8_t* p, const auto&) {
         // Random bytes give the codec no runs and no paper matches to use.
         for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(random());
       }},
      {"stripes one pixel wide down the page (each row repeats the last)",
       [](size_t i, uint8_t* p, const auto&) { std::memset(p, (i % CodecColumns) % 2 ? 0 : 255, 3); }},
      {"ink runs of 63, 64, 65 and 8000 pixels between paper",
       [](size_t i, uint8_t* p, const auto& grey) {
         // Within each stretch of 20000 pixels, ink runs of 63, 64, 65 and 8000 pixels lie between
         // paper, testing run lengths on either side of 64 as well as a very long run.
         const size_t at = i % 20000;
         const bool ink = (at >= 100 && at < 163) || (at >= 300 && at < 364) || (at >= 500 && at < 565) ||
                          (at >= 1000 && at < 9000);
         if (ink) {
           std::memset(p, 30, 3);
         } else {
           Paper(i, p, grey);
         }
       }},
      {"a grey that the paper has somewhere, next to it",
       [](size_t i, uint8_t* p, const auto& grey) {
         // Every third pixel is its paper grey plus 1, a grey found elsewhere on the paper but not
         // at this pixel. The greys top out at 239, so the sum never wraps.
         std::memset(p, static_cast<uint8_t>(grey[i] + (i % 3 == 0)), 3);
       }},
  };
  for (const Case& c : kCases) {
    const std::vector<uint8_t> frame = Frame(paper, c.paint);
    Coded coded;
    coded.used = EncodePage(frame.data(), CodecColumns * 3, paper.data(), *coded.room);
    ASSERT_LE(coded.used, MaxEncodedPageBytes) << c.what;
    // The buffer is filled with 1 first, so any byte the decoder failed to write would show in the
    // comparison.
    std::vector<uint8_t> back(FrameBytes, 1);
    ASSERT_TRUE(DecodePage(coded.Bytes(), paper.data(), back.data(), CodecColumns * 3)) << c.what;
    EXPECT_EQ(back, frame) << c.what;
  }
}

// The encoder reads rows through a negative stride, and decoding with a positive stride must give
// them back top-down. Rows 0 to 99 hold their own row number; the rest hold paper.
TEST(PageCodec, BottomUpRowsAreReadAndWrittenInTheirOrder) {
  const std::vector<uint8_t> paper = GrainyPaper();
  // Row y lies at (351 - y) in memory, as in the form's bitmaps.
  std::vector<uint8_t> memory(FrameBytes);
  const std::ptrdiff_t stride = -static_cast<std::ptrdiff_t>(CodecColumns * 3);
  // Row 0 is the last row in memory; each later row lies one row-width before it.
  uint8_t* row0 = memory.data() + (CodecRows - 1) * CodecColumns * 3;
  for (int32_t y = 0; y < CodecRows; ++y)
    for (int32_t x = 0; x < CodecColumns; ++x)
      std::memset(row0 + y * stride + x * 3, y < 100 ? static_cast<uint8_t>(y) : paper[y * CodecColumns + x],
                  3);
  Coded coded;
  coded.used = EncodePage(row0, stride, paper.data(), *coded.room);
  std::vector<uint8_t> topDown(FrameBytes);
  ASSERT_TRUE(DecodePage(coded.Bytes(), paper.data(), topDown.data(), CodecColumns * 3));
  EXPECT_EQ(topDown[0], 0);
  // Page row 50 comes back with its row number, 50, at the top-down offset.
  EXPECT_EQ(topDown[(50 * CodecColumns + 7) * 3], 50);
  EXPECT_EQ(topDown[(200 * CodecColumns + 7) * 3], paper[200 * CodecColumns + 7]);
}

// The frame is paper except for ten pixels out of every thousand. The honest coding is then cut,
// lengthened and replaced by short hand-made codings, and DecodePage must return false for each.
TEST(PageCodec, DamagedCodingsAreRefused) {
  const std::vector<uint8_t> paper = GrainyPaper();
  const std::vector<uint8_t> frame = Frame(paper, [](size_t i, uint8_t* p, const auto& grey) {
    if (i % 1000 < 10) {
      std::memset(p, static_cast<uint8_t>(i), 3);
    } else {
      Paper(i, p, grey);
    }
  });
  Coded coded;
  coded.used = EncodePage(frame.data(), CodecColumns * 3, paper.data(), *coded.room);
  const std::vector<uint8_t> whole(coded.Bytes().begin(), coded.Bytes().end());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> longer = whole;
  longer.push_back(0x00);  // one more pixel than a page has
  const Case kCases[] = {
      {"nothing", {}},
      {"cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 1)},
      {"one command too many", longer},
      {"a colour run with no pixel before it", {0x40}},
      {"a run of the row above in the first row", {0x80}},
      {"literal pixels missing", {0xC1, 1, 2, 3}},
      {"a length that never ends", {0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"a run longer than the page", {0x3F, 0xFF, 0xFF, 0x7F}},
  };
  for (const Case& c : kCases) {
    // A fresh target for each case, so no case decodes into what an earlier one wrote.
    std::vector<uint8_t> back(FrameBytes);
    EXPECT_FALSE(DecodePage(c.bytes, paper.data(), back.data(), CodecColumns * 3)) << c.what;
  }
}

// A hundred pages of text drawn by the engine itself: eight full lines of
// glyphs with soft edges, as a font's are, fading in and settling.
TEST(PageHistory, AHundredPagesOfTextTakeUnderTenMegabytes) {
  // The program jumps over the 40 glyph definitions to start. It then holds 101 pages, each of 152
  // random glyph references followed by OpStop.
  BlockWriter writer;
  const auto start = writer.NewLabel();
  writer.Jump(start);
  std::vector<BlockWriter::Label> glyphs;
  std::mt19937 random(3);
  // Glyphs are 22 by 22 pixels at four bits each, two pixels to a byte, so 11 bytes make a row.
  for (int shape = 0; shape < 40; ++shape) {
    GlyphSpec glyph;
    glyph.Advance = 22;
    glyph.BytesPerRow = 11;
    glyph.Rows = 22;
    glyph.Ink.assign(11 * 22, 0);
    // A few strokes across and down, full in the middle and faint at their
    // edges.
    auto ink = [&glyph](int x, int y, uint8_t level) {
      // Pixel x sits in byte x / 2; an odd x takes the high nibble. For x = 5, that is byte 2 at
      // shift 4.
      uint8_t& pair = glyph.Ink[static_cast<size_t>(y) * 11 + x / 2];
      const uint8_t shift = x % 2 ? 4 : 0;
      const uint8_t old = static_cast<uint8_t>((pair >> shift) & 15);
      // The higher level wins, so a faint edge of one stroke never fades the full centre of
      // another.
      if (level > old) pair = static_cast<uint8_t>((pair & ~(15 << shift)) | (level << shift));
    };
    // Five strokes, each across or down at a position from 2 to 19, running from 0–7 to 12–20.
    // Each stroke is five pixels thick, graded 3, 10, 15, 10, 3, and clipped to the glyph.
    for (int stroke = 0; stroke < 5; ++stroke) {
      const bool across = random() % 2 == 0;
      const int at = 2 + static_cast<int>(random() % 18);
      const int from = static_cast<int>(random() % 8);
      const int to = 12 + static_cast<int>(random() % 9);
      for (int along = from; along <= to; ++along) {
        for (int side = -2; side <= 2; ++side) {
          const uint8_t level = side == 0 ? 15 : std::abs(side) == 1 ? 10 : 3;
          const int x = across ? along : at + side;
          const int y = across ? at + side : along;
          if (x >= 0 && x < 22 && y >= 0 && y < 22) ink(x, y, level);
        }
      }
    }
    glyphs.push_back(writer.Glyph(glyph));
  }
  writer.Bind(start);
  for (int page = 0; page < 101; ++page) {
    for (int glyph = 0; glyph < 8 * 19; ++glyph) writer.GlyphRef(glyphs[random() % glyphs.size()]);
    writer.Op(OpStop);
  }

  MemoryHost host;
  host.AddBlock(0, writer.Finish());
  auto engine = std::make_unique<Engine>(host);
  std::vector<uint8_t> frame(FrameBytes);
  // The frame is top-down, matching the positive stride passed to Store and Restore.
  InitEngine(*engine, frame.data(), +1);
  PageHistory history;
  std::vector<uint8_t> lastPage;
  uint32_t tick = 1000;
  for (int page = 0; page < 101; ++page) {
    // Each page after the first starts with a step that holds button flag 2. The page before it is
    // then stored, coded against the engine's paper layer.
    uint8_t buttons = page == 0 ? 0 : 2;
    StepFrame(*engine, 0, 0, buttons, tick);
    if (page > 0) history.Store(lastPage.data(), CodecColumns * 3, engine->Render.PaperLayer);
    // 80 more steps, 16 ms apart, let the glyphs fade in and settle before the page counts as
    // done.
    for (int frameNumber = 0; frameNumber < 80; ++frameNumber, tick += 16)
      StepFrame(*engine, 0, 0, buttons, tick);
    // At least 18 of the 19 glyphs on each of the 8 lines must be on the page.
    ASSERT_GE(engine->ItemCount, 8 * 18) << "a full page of text";
    lastPage = frame;
  }
  // Pages 1 to 100 each store the page before them, so page 100 itself is not kept.
  ASSERT_EQ(history.Count(), 100);
  EXPECT_LT(history.Bytes(), 10u * 1000 * 1000);
  std::vector<uint8_t> back(FrameBytes);
  ASSERT_TRUE(history.Restore(1, engine->Render.PaperLayer, back.data(), CodecColumns * 3));
  // The restored page must differ from the frame now on screen.
  EXPECT_NE(back, frame) << "the newest kept page is the one before the present";
  std::cout << "100 pages of text: " << history.Bytes() << " bytes\n";
}

}  // namespace
}  // namespace washi
