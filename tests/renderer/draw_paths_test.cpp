// Every drawing path this machine has must write the same bytes as the
// portable one: the same pictures and glyph runs are drawn on each path into
// frames filled with the same noise, and the whole frames, guard rows
// included, are compared.

#include "renderer/draw_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "format/glyph_record.h"
#include "tests/renderer/renderer_fixture.h"

namespace washi::testing {
namespace {

std::vector<DrawPath> OtherPaths() {
  std::vector<DrawPath> paths;
  for (DrawPath path : AllDrawPaths)
    if (path != DrawPath::Portable && DrawPathAvailable(path)) paths.push_back(path);
  return paths;
}

// Noise rather than white paper, so that every channel value and the floor
// at 0 are met.
void FillWithNoise(RendererFixture& f, uint32_t seed) {
  std::mt19937 random(seed);
  uint8_t* page = f.storage.data() + RendererFixture::GuardBytes;
  for (size_t i = 0; i < RendererFixture::RowBytes * PageHeight; i += 4) {
    const auto bits = static_cast<uint32_t>(random());
    std::memcpy(page + i, &bits, 4);
  }
}

// The first byte where two frames differ, as "x, y channel c", or "".
std::string FirstDifference(const RendererFixture& a, const RendererFixture& b) {
  // Compared whole first: a byte at a time is slow in the sanitizer builds.
  if (a.storage == b.storage) return "";
  // Equality of the whole storage was already ruled out above, so this finds the first byte where
  // the drawn frame and the portable frame part.
  const auto [left, right] = std::mismatch(a.storage.begin(), a.storage.end(), b.storage.begin());
  if (left == a.storage.end()) return "";
  // The offset is made relative to the first page byte. A negative offset, or one past RowBytes
  // times PageHeight, falls in the guard bytes before or after the page.
  const auto at =
      static_cast<int64_t>(left - a.storage.begin()) - static_cast<int64_t>(RendererFixture::GuardBytes);
  if (at < 0 || at >= static_cast<int64_t>(RendererFixture::RowBytes) * PageHeight) return "a guard byte";
  const int64_t memoryRow = at / static_cast<int64_t>(RendererFixture::RowBytes);
  // In bottom-up storage the first memory row is the bottom page row, so the row is flipped. For
  // example, memory row 2 becomes y = PageHeight - 3.
  const int64_t y = a.order == RowOrder::TopDown ? memoryRow : PageHeight - 1 - memoryRow;
  // Each pixel takes three bytes, so the offset within the row gives pixel inRow / 3 and channel
  // inRow % 3. For example, offset 2 * RowBytes + 7 in a top-down frame reads as pixel 2, 2
  // channel 1.
  const int64_t inRow = at % static_cast<int64_t>(RendererFixture::RowBytes);
  return "pixel " + std::to_string(inRow / 3) + ", " + std::to_string(y) + " channel " +
         std::to_string(inRow % 3) + ": " + std::to_string(*left) + " against " + std::to_string(*right);
}

// --- Pictures ------------------------------------------------------------------

enum class Codes {
  Mixed,          // colour runs, short transparent codes and long transparent runs
  SinglePixels,   // every code one pixel: the slot's codes end a good way down the page
  EndInTwoBytes,  // single pixels, then the slot's last byte starts a two-byte code
  LongRuns,       // transparent runs of up to 256 pixels between colour runs
};

// Fills exactly PictureRunBytes bytes of codes. A two-byte code is a 0 followed by a count, and a
// one-byte code is a value of 1 to 255. The same seed always gives the same codes, so every path
// is fed identical input.
std::vector<uint8_t> MakeCodes(Codes codes, uint32_t seed) {
  std::vector<uint8_t> runs(PictureRunBytes);
  std::mt19937 random(seed);
  const auto any = [&random](uint32_t below) { return static_cast<uint32_t>(random() % below); };
  // The loop advances by the size of each code it writes, so codes run right up to the last byte
  // of the slot.
  for (uint32_t i = 0; i < PictureRunBytes;) {
    uint8_t* at = runs.data() + i;
    switch (codes) {
      case Codes::Mixed: {
        // Kind 0 comes one time in ten and gives short transparent codes of 0 to 7. Kind 1, also
        // one in ten, gives counts of 0 to 255. The other eight in ten give one-byte colour codes.
        const uint32_t kind = any(10);
        // A two-byte code is only started while both bytes fit. On the last byte the one-byte
        // branch is taken instead.
        if (kind == 0 && i + 1 < PictureRunBytes) {
          at[0] = 0;
          at[1] = static_cast<uint8_t>(any(8));
          i += 2;
        } else if (kind == 1 && i + 1 < PictureRunBytes) {
          at[0] = 0;
          at[1] = static_cast<uint8_t>(any(256));
          i += 2;
        } else {
          at[0] = static_cast<uint8_t>(1 + any(255));  // colour 0 included, as 64, 128, 192
          i += 1;
        }
        break;
      }
      case Codes::SinglePixels:
      case Codes::EndInTwoBytes:
        // Codes from 1 to 63 are single pixels, so the codes of a whole slot stop partway down a
        // large picture.
        at[0] = static_cast<uint8_t>(1 + any(63));
        i += 1;
        break;
      case Codes::LongRuns:
        if (i + 1 < PictureRunBytes && any(2) == 0) {
          at[0] = 0;
          // Transparent counts here are 100 to 255. One code in two, on average, is such a run.
          at[1] = static_cast<uint8_t>(100 + any(156));
          i += 2;
        } else {
          at[0] = static_cast<uint8_t>(1 + any(255));
          i += 1;
        }
        break;
    }
  }
  // The last byte is forced to 0, so the slot ends on the first byte of a two-byte code whose
  // count byte lies past the slot.
  if (codes == Codes::EndInTwoBytes) runs[PictureRunBytes - 1] = 0;
  return runs;
}

// Width and height are signed so that the zero-width and negative-height cases can be expressed. x
// and y place the picture's corner on the page, and alpha is its strength from 0 to 255.
struct PictureCase {
  std::string name;
  int16_t width;
  int16_t height;
  uint16_t x;
  uint16_t y;
  uint8_t alpha;
  Codes codes;
};

TEST(DrawPaths, PicturesComeOutTheSameOnEveryPath) {
  const PictureCase cases[] = {
      {"whole page", 640, 352, 0, 0, 255, Codes::Mixed},
      {"odd column, partial strength", 301, 200, 7, 9, 77, Codes::Mixed},
      {"barely any strength", 400, 300, 100, 20, 1, Codes::Mixed},
      {"no strength", 200, 100, 3, 3, 0, Codes::Mixed},
      {"cut by the right edge", 200, 120, 600, 100, 200, Codes::Mixed},
      {"one column on the page", 64, 50, 639, 0, 255, Codes::Mixed},
      {"right of the page", 64, 50, 640, 0, 255, Codes::Mixed},
      {"wider than the page", 700, 80, 0, 30, 255, Codes::Mixed},
      {"wider than the page, from the middle", 1000, 80, 333, 30, 180, Codes::LongRuns},
      {"cut by the bottom", 320, 200, 50, 340, 255, Codes::Mixed},
      {"last row only", 640, 10, 0, 351, 255, Codes::Mixed},
      {"below the page", 640, 10, 0, 352, 255, Codes::Mixed},
      {"one pixel wide: runs carry over many rows", 1, 352, 10, 0, 255, Codes::Mixed},
      {"two pixels wide", 2, 352, 638, 0, 255, Codes::Mixed},
      {"three pixels wide", 3, 352, 320, 0, 200, Codes::LongRuns},
      {"five pixels wide", 5, 352, 0, 0, 255, Codes::Mixed},
      {"seventeen pixels wide", 17, 352, 611, 0, 255, Codes::Mixed},
      {"long transparent runs", 640, 352, 0, 0, 255, Codes::LongRuns},
      {"long transparent runs, narrow", 100, 352, 500, 0, 128, Codes::LongRuns},
      {"codes end within a row", 640, 352, 0, 0, 255, Codes::SinglePixels},
      {"codes end within a row, shifted", 600, 352, 37, 0, 140, Codes::SinglePixels},
      {"codes end inside a two-byte code", 640, 352, 0, 0, 255, Codes::EndInTwoBytes},
      {"no width", 0, 100, 0, 0, 255, Codes::Mixed},
      {"negative height", 100, -4, 0, 0, 255, Codes::Mixed},
  };
  // Each case is drawn into both row orders, because the pixel address arithmetic differs between
  // them.
  for (const RowOrder order : {RowOrder::TopDown, RowOrder::BottomUp}) {
    // One frame for each path, drawn afresh for every case.
    RendererFixture portable(order);
    // This one fixture is reused for every path and case. It is safe to reuse because each draw
    // starts by refilling the noise from seed i, so both fixtures begin byte-identical.
    RendererFixture other(order);
    for (size_t i = 0; i < std::size(cases); ++i) {
      const PictureCase& c = cases[i];
      const std::vector<uint8_t> codes = MakeCodes(c.codes, static_cast<uint32_t>(1000 + i));
      const auto draw = [&](DrawPath path, RendererFixture& f) {
        FillWithNoise(f, static_cast<uint32_t>(i));
        // Slot 3 is overwritten in place for every case. Its palette also varies with i, so a
        // colour from a previous case cannot match by accident.
        PictureSlot& slot = f.renderer->Slots[3];
        slot.Width = c.width;
        slot.Height = c.height;
        for (int k = 0; k < PictureColourCount; ++k)
          for (int channel = 0; channel < 3; ++channel)
            slot.Palette[k][channel] = static_cast<uint8_t>((k * 37 + channel * 101 + i * 13) % 256);
        std::copy(codes.begin(), codes.end(), slot.Runs);
        DrawPictureOn(path, *f.renderer, 3, c.x, c.y, c.alpha);
      };
      draw(DrawPath::Portable, portable);
      // Only the portable frame's guards are checked here. The other paths' guards are covered
      // because FirstDifference compares whole storage, guard bytes included.
      ASSERT_TRUE(portable.GuardsIntact()) << c.name;
      for (DrawPath path : OtherPaths()) {
        draw(path, other);
        // EXPECT rather than ASSERT, so that every path and case is reported in one run.
        EXPECT_EQ(FirstDifference(other, portable), "")
            << DrawPathName(path) << ": " << c.name << (order == RowOrder::BottomUp ? ", bottom-up" : "");
      }
    }
  }
}

// --- Layers --------------------------------------------------------------------

// The pictures DrawLayers shows, drawn one by one on the portable path.
void DrawPicturesOneByOne(const Renderer& renderer) {
  // For each layer in order, the current picture is drawn first if Shown is nonzero. The previous
  // picture is drawn after it, but only while PrevShown is nonzero and the current Alpha is not 0.
  // A current picture at strength 0 therefore hides the previous one.
  for (const PictureLayer& layer : renderer.Layers) {
    if (layer.Shown != 0)
      DrawPictureOn(DrawPath::Portable, renderer, layer.Slot, layer.X, layer.Y, layer.Alpha);
    if (layer.PrevShown != 0 && layer.Alpha != 0)
      DrawPictureOn(DrawPath::Portable, renderer, layer.PrevSlot, layer.PrevX, layer.PrevY, layer.PrevAlpha);
  }
}

// Overlapping pictures of strong ink over noise, so that the floor at 0 is
// met wherever several of them cover a pixel.
void SetUpLayers(RendererFixture& f) {
  // The layers are reset first, then every slot gets a fixed size, strong palette values of 128 to
  // 255, and codes seeded 50 + slot. Even slots get Mixed codes and odd slots get LongRuns.
  Renderer& renderer = *f.renderer;
  ResetLayers(renderer, PictureLayerCount);
  const int16_t widths[PictureSlotCount] = {640, 301, 200, 5, 700, 64, 333, 1};
  const int16_t heights[PictureSlotCount] = {352, 200, 120, 352, 80, 50, 100, 352};
  for (int slot = 0; slot < PictureSlotCount; ++slot) {
    PictureSlot& picture = renderer.Slots[slot];
    picture.Width = widths[slot];
    picture.Height = heights[slot];
    for (int k = 0; k < PictureColourCount; ++k)
      for (int channel = 0; channel < 3; ++channel)
        picture.Palette[k][channel] = static_cast<uint8_t>(128 + (k * 37 + channel * 101 + slot * 13) % 128);
    const std::vector<uint8_t> codes = MakeCodes(slot % 2 == 0 ? Codes::Mixed : Codes::LongRuns, 50 + slot);
    std::copy(codes.begin(), codes.end(), picture.Runs);
  }
  // Each layer's strengths and positions step with its index. For example, layer 2 gets Alpha 175
  // at (194, 82) and PrevAlpha 150 at (300, 120). Any nonzero Shown or PrevShown counts as shown.
  for (int i = 0; i < PictureLayerCount; ++i) {
    PictureLayer& layer = renderer.Layers[i];
    layer.Shown = -1;
    layer.PrevShown = -1;
    layer.Alpha = static_cast<uint8_t>(255 - 40 * i);
    layer.PrevAlpha = static_cast<uint8_t>(90 + 30 * i);
    layer.X = static_cast<uint16_t>(i * 97);
    layer.Y = static_cast<uint16_t>(i * 41);
    layer.PrevX = static_cast<uint16_t>(600 - i * 150);
    layer.PrevY = static_cast<uint16_t>(i * 60);
  }
}

// A named step in the layer test. apply mutates the fixture's renderer state, and the steps build
// on one another.
struct LayerChange {
  std::string name;
  std::function<void(RendererFixture&)> apply;
};

TEST(DrawPaths, LayersComeOutAsTheirPicturesDrawnOneByOne) {
  // A picture record whose codes are rewritten in the block buffer and loaded
  // again: only the load tells that the slot changed.
  const Position record = 4096;
  // Writes a page-sized picture record at position 4096 in the block buffer. Palette entry 0 is
  // left at its default and entries 1 and up are set. The seed only changes the codes.
  const auto placeRecord = [&](RendererFixture& f, uint32_t seed) {
    PictureSpec picture;
    picture.Width = 640;
    picture.Height = 352;
    for (int k = 1; k < PictureColourCount; ++k) picture.Palette[k] = static_cast<uint16_t>(0x7FFF - k * 97);
    picture.Runs = MakeCodes(Codes::Mixed, seed);
    f.Place(record, PictureRecordBytes(picture));
  };
  // Each change is followed by three frames, drawn on fresh noise: the first
  // after a change, the second with the pictures standing still, the third
  // as they stand on.
  const LayerChange changes[] = {
      {"as set up", [](RendererFixture&) {}},
      {"nothing", [](RendererFixture&) {}},
      {"a picture moves one pixel", [](RendererFixture& f) { ++f.renderer->Layers[1].X; }},
      {"a strength drops by one", [](RendererFixture& f) { --f.renderer->Layers[2].PrevAlpha; }},
      {"a picture is loaded",
       [&](RendererFixture& f) {
         placeRecord(f, 1);
         LoadPicture(*f.renderer, f.renderer->Layers[0].Slot, record);
       }},
      {"the same place is loaded again with other codes",
       [&](RendererFixture& f) {
         // This reloads into the same slot from the same position with other codes. A path that
         // recognised the slot only by where it was loaded from would go on drawing the seed-1
         // codes.
         placeRecord(f, 2);
         LoadPicture(*f.renderer, f.renderer->Layers[0].Slot, record);
       }},
      {"a palette colour changes",
       [](RendererFixture& f) { f.renderer->Slots[f.renderer->Layers[3].Slot].Palette[5][1] ^= 0x40; }},
      {"a picture grows", [](RendererFixture& f) { ++f.renderer->Slots[f.renderer->Layers[1].Slot].Height; }},
      {"a layer is hidden", [](RendererFixture& f) { f.renderer->Layers[3].Shown = 0; }},
      {"a current picture loses all strength, hiding the previous one",
       [](RendererFixture& f) { f.renderer->Layers[0].Alpha = 0; }},
      {"pictures right of and below the page",
       [](RendererFixture& f) {
         // Both pictures are placed exactly one past the page edge, so nothing of them may be
         // drawn.
         f.renderer->Layers[1].X = PageWidth;
         f.renderer->Layers[2].Y = PageHeight;
       }},
      {"a cross-fade starts", [&](RendererFixture& f) { ShowPicture(*f.renderer, 2, record, 17, 3, 8); }},
      {"every picture hidden",
       [](RendererFixture& f) {
         // Clearing both Shown and PrevShown on every layer leaves only the noise, which must come
         // through untouched.
         for (PictureLayer& layer : f.renderer->Layers) layer.Shown = layer.PrevShown = 0;
       }},
      {"one small picture shown again", [](RendererFixture& f) { f.renderer->Layers[3].Shown = -1; }},
  };
  // A few frames of noise, made once: each change's frames start from one.
  std::vector<std::vector<uint8_t>> noise;
  // Four noise frames are made once from seeds 1 to 4. The fill below picks frame i % 4 for change
  // i.
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    RendererFixture f;
    FillWithNoise(f, seed);
    noise.push_back(f.storage);
  }
  const auto fill = [&noise](RendererFixture& f, uint32_t frame) { f.storage = noise[frame % noise.size()]; };
  for (const RowOrder order : {RowOrder::TopDown, RowOrder::BottomUp}) {
    // What each change gives, drawn one by one on its noise, once for every path.
    std::vector<std::vector<uint8_t>> expectedFrames;
    {
      // The expected frames are built once per row order by applying the changes cumulatively. The
      // drawn fixture later applies them in the same order, so both reach the same state at step
      // i.
      RendererFixture expected(order);
      SetUpLayers(expected);
      for (size_t i = 0; i < std::size(changes); ++i) {
        changes[i].apply(expected);
        fill(expected, static_cast<uint32_t>(i));
        DrawPicturesOneByOne(*expected.renderer);
        expectedFrames.push_back(expected.storage);
      }
    }
    // The portable path is included here. DrawLayers on every path must equal the pictures drawn
    // one by one, not just equal the portable path.
    for (DrawPath path : AllDrawPaths) {
      if (!DrawPathAvailable(path)) continue;
      RendererFixture drawn(order);
      RendererFixture expected(order);
      SetUpLayers(drawn);
      for (size_t i = 0; i < std::size(changes); ++i) {
        changes[i].apply(drawn);
        // Only storage is swapped in, because FirstDifference reads nothing else of the expected
        // fixture beyond its row order.
        expected.storage = expectedFrames[i];
        for (int frame = 1; frame <= 3; ++frame) {
          // Every frame starts from the same noise, so each of the three must equal the single
          // expected frame.
          fill(drawn, static_cast<uint32_t>(i));
          DrawLayersOn(path, *drawn.renderer);
          // ASSERT stops at the first mismatch, since every later change builds on the state where
          // it failed.
          ASSERT_EQ(FirstDifference(drawn, expected), "")
              << DrawPathName(path) << (order == RowOrder::BottomUp ? ", bottom-up" : "") << ": after "
              << changes[i].name << ", frame " << frame;
        }
      }
    }
  }
}

// --- Glyph runs ----------------------------------------------------------------

// An ink part (three header bytes, then the ink) of random ink at `at`.
void PlaceInk(RendererFixture& f, Position at, uint8_t bytesPerRow, uint8_t rows, uint8_t verticalOffset,
              std::mt19937& random) {
  // This takes a pointer to the header bytes plus bytesPerRow times rows bytes of scene memory at
  // `at`. If that range cannot be given, the assertion returns from this function.
  uint8_t* part = SceneBytes(*f.memory, at, InkPartHeaderBytes + uint32_t{bytesPerRow} * rows);
  ASSERT_NE(part, nullptr);
  part[InkPartBytesPerRow] = bytesPerRow;
  part[InkPartRows] = rows;
  part[InkPartVerticalOffset] = verticalOffset;
  for (uint32_t i = 0; i < uint32_t{bytesPerRow} * rows; ++i)
    part[InkPartHeaderBytes + i] = static_cast<uint8_t>(random());
}

struct GlyphCase {
  std::string name;
  uint8_t bytesPerRow;
  uint8_t rows;
  uint8_t verticalOffset;
  uint16_t x;
  uint16_t y;
};

TEST(DrawPaths, GlyphRunsComeOutTheSameOnEveryPath) {
  const GlyphCase cases[] = {
      {"one byte", 1, 1, 0, 0, 0},
      {"sixteen pixels", 8, 16, 0, 100, 40},
      {"24 pixels, the usual glyph", 12, 24, 4, 31, 50},
      {"25 pixels cut to an odd width", 13, 24, 0, 615, 80},
      {"one column left on the page", 12, 24, 0, 639, 80},
      {"right of the page", 12, 24, 0, 640, 80},
      {"wide", 40, 10, 0, 0, 120},
      {"wide, cut by the right edge", 40, 10, 0, 590, 130},
      {"rows cut by the glyph row limit", 12, 30, 0, 200, 300},
      {"offset pushes it past the limit", 12, 24, 60, 200, 290},
      {"starts on the limit", 12, 24, 0, 200, 320},
      {"seven pixels", 4, 9, 1, 77, 140},
      {"fifteen pixels", 8, 9, 0, 620, 150},
  };
  // The strengths cover values below 0, at 0, around multiples of 8 and 16, at 255 and 256, and up
  // to the int16 maximum. Every path must treat each of them the same way.
  const int16_t strengths[] = {-3, 0, 1, 7, 8, 15, 16, 17, 100, 255, 256, 1000, 32767};

  for (const RowOrder order : {RowOrder::TopDown, RowOrder::BottomUp}) {
    const auto draw = [&](DrawPath path, RendererFixture& f) {
      FillWithNoise(f, 7);
      // The ink generator is reseeded inside draw, so every path receives the same ink bytes in
      // the same places.
      std::mt19937 random(11);
      Renderer& renderer = *f.renderer;
      // Each case and strength gets its own ink part, packed one after another. For example, the
      // one-byte case takes 3 + 1 = 4 bytes per strength, so its 13 parts run from 64 up to 112.
      Position at = 64;
      for (const GlyphCase& c : cases) {
        for (const int16_t strength : strengths) {
          PlaceInk(f, at, c.bytesPerRow, c.rows, c.verticalOffset, random);
          // The run is shifted down by strength & 3 rows. For example, strength 7 moves it 3 rows
          // and strength -3 moves it 1, so runs of different strengths do not all land on the same
          // rows.
          AddGlyphRun(renderer, c.x, static_cast<uint16_t>(c.y + (strength & 3)), strength, at, 0);
          at += InkPartHeaderBytes + uint32_t{c.bytesPerRow} * c.rows;
        }
      }
      // A glyph whose last ink byte is the last byte of the memo store: no
      // path may read past it.
      const Position memoEnd = MemoBase + MemoStoreSize;
      // Placing the part this far below the store's end puts its last ink byte at MemoBase +
      // MemoStoreSize - 1.
      const Position last = memoEnd - (InkPartHeaderBytes + 12 * 20);
      PlaceInk(f, last, 12, 20, 0, random);
      AddGlyphRun(renderer, 500, 200, 16, last, 0);
      // The caret position and frame counter are set to the same values on every path, so any
      // drawing that depends on them matches.
      SetCaret(renderer, 630, 340);
      renderer.FrameCounter = 16;
      DrawGlyphRunsOn(path, renderer);
    };
    RendererFixture portable(order);
    draw(DrawPath::Portable, portable);
    ASSERT_TRUE(portable.GuardsIntact());
    for (DrawPath path : OtherPaths()) {
      // Unlike the picture test, each path here gets a fresh fixture, and draw refills it with
      // noise from seed 7.
      RendererFixture other(order);
      draw(path, other);
      EXPECT_EQ(FirstDifference(other, portable), "")
          << DrawPathName(path) << (order == RowOrder::BottomUp ? ", bottom-up" : "");
    }
  }
}

TEST(DrawPaths, TheChosenPathIsAvailable) {
  // Portable must always be available, and the path chosen as fastest must be one the machine can
  // actually run.
  EXPECT_TRUE(DrawPathAvailable(DrawPath::Portable));
  EXPECT_TRUE(DrawPathAvailable(FastestDrawPath())) << DrawPathName(FastestDrawPath());
}

}  // namespace
}  // namespace washi::testing
