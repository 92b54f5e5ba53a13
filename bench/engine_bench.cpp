// The frame step against the plain cost of writing a frame.
//
// FrameCopyFloor is a memcpy of one 640 x 352 x 3 frame: no frame step can be
// cheaper than producing its bytes once. StepFrameFullTextPage steps a page
// of ten flowing lines of 24 x 24 glyphs (rows from 320 down are never inked)
// under a picture cross-fading on layer 0, drawing all of it each time;
// StepFrameSettledTextPage steps it once it stands still.
// HeadlessRender1000Turns plays 1000 turns of a five-page scene the way
// `washi render` does, clicks included, without writing files; compare it
// with 1000 frame copies.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "testing/memory_host.h"
#include "tools/blockwriter/block_writer.h"

namespace washi {
namespace {

constexpr size_t FrameBytes = static_cast<size_t>(PageWidth) * PageHeight * 3;

GlyphSpec BenchGlyph(int shape) {
  GlyphSpec glyph;
  glyph.Advance = 24;
  glyph.BytesPerRow = 12;
  glyph.Rows = 24;
  for (int i = 0; i < 12 * 24; ++i) glyph.Ink.push_back(static_cast<uint8_t>((i * 37 + shape * 11) & 0xFF));
  return glyph;
}

PictureSpec BenchPicture(int16_t width, int16_t height, int seed) {
  PictureSpec picture;
  picture.Width = width;
  picture.Height = height;
  for (int i = 1; i < 64; ++i) picture.Palette[i] = static_cast<uint16_t>((i * 1021 + seed * 77) & 0x7FFF);
  std::vector<uint8_t> indices;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) indices.push_back(static_cast<uint8_t>(((x / 3 + y / 5 + seed) % 64)));
  }
  picture.Runs = EncodePictureRuns(indices);
  return picture;
}

// `pages` pages, each: a picture cross-fading on layer 0 (the second picture
// comes in while the first fades out) and ten lines of 16 glyphs. The last
// page jumps back to the first.
std::vector<uint8_t> TextPages(int pages) {
  BlockWriter writer;
  const auto start = writer.NewLabel();
  writer.Jump(start);
  BlockWriter::Label glyphs[4];
  for (int i = 0; i < 4; ++i) glyphs[i] = writer.Glyph(BenchGlyph(i));
  const auto first = writer.Picture(BenchPicture(400, 240, 1));
  const auto second = writer.Picture(BenchPicture(400, 240, 2));
  writer.Bind(start);
  for (int page = 0; page < pages; ++page) {
    writer.ShowPicture(page % 2 ? second : first, 100, 60, 255, 0);
    writer.ShowPicture(page % 2 ? first : second, 120, 70, 1, 0);
    for (int line = 0; line < 10; ++line) {
      for (int i = 0; i < 16; ++i) writer.GlyphRef(glyphs[(line + i) % 4]);
      writer.Op(OpAlignJustify);
    }
    writer.Op(OpStop);
  }
  writer.Jump(start);
  return writer.Finish();
}

struct BenchEngine {
  MemoryHost host;
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(host);
  std::vector<uint8_t> frame = std::vector<uint8_t>(FrameBytes);
  uint32_t tick = 1000;

  explicit BenchEngine(int pages) {
    host.AddBlock(0, TextPages(pages));
    InitEngine(*engine, frame.data(), +1);
  }
  void Step(int16_t x, int16_t y, uint8_t buttons) {
    StepFrame(*engine, x, y, buttons, tick);
    tick += 16;
  }
};

void FrameCopyFloor(benchmark::State& state) {
  std::vector<uint8_t> from(FrameBytes, 200);
  std::vector<uint8_t> to(FrameBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), FrameBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(FrameCopyFloor)->Unit(benchmark::kMicrosecond);

// The renderer draws again only the rows that changed since its last frame,
// and a page whose lines have all come in does not change: it is told to
// forget that frame before every step, so that each step draws the whole
// page, as it does when a page is turned.
void StepFrameFullTextPage(benchmark::State& state) {
  BenchEngine bench(1);
  bench.Step(0, 0, 0);  // lays out the page
  // Let every line's delay run out, so that all glyph runs are inked.
  for (int i = 0; i < 40; ++i) bench.Step(300, 150, 0);
  for (auto _ : state) {
    ForgetDrawnFrame(bench.engine->Render);
    bench.Step(300, 150, 0);
    benchmark::DoNotOptimize(bench.frame.data());
  }
  state.counters["glyph_runs"] = bench.engine->Render.RunCount;
}
BENCHMARK(StepFrameFullTextPage)->Unit(benchmark::kMicrosecond);

// The same page once it stands still: what a turn costs while the page waits
// for a click.
void StepFrameSettledTextPage(benchmark::State& state) {
  BenchEngine bench(1);
  bench.Step(0, 0, 0);
  for (int i = 0; i < 40; ++i) bench.Step(300, 150, 0);
  for (auto _ : state) {
    bench.Step(300, 150, 0);
    benchmark::DoNotOptimize(bench.frame.data());
  }
}
BENCHMARK(StepFrameSettledTextPage)->Unit(benchmark::kMicrosecond);

void HeadlessRender1000Turns(benchmark::State& state) {
  for (auto _ : state) {
    BenchEngine bench(5);
    for (int turn = 0; turn < 1000; ++turn) {
      const bool click = turn % 200 == 199;
      bench.Step(static_cast<int16_t>(turn % 640), static_cast<int16_t>((turn * 7) % 352), click ? 2 : 0);
    }
    benchmark::DoNotOptimize(bench.frame.data());
  }
}
BENCHMARK(HeadlessRender1000Turns)->Unit(benchmark::kMillisecond);

void FrameCopyFloor1000(benchmark::State& state) {
  std::vector<uint8_t> from(FrameBytes, 200);
  std::vector<uint8_t> to(FrameBytes);
  for (auto _ : state) {
    for (int turn = 0; turn < 1000; ++turn) {
      std::memcpy(to.data(), from.data(), FrameBytes);
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
    }
  }
}
BENCHMARK(FrameCopyFloor1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace washi
