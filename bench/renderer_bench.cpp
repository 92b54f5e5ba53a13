// The per-frame drawing paths, measured against the plain cost of writing a
// frame (a copy of 640 x 352 x 3 bytes) in the same run.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "renderer/renderer.h"
#include "tools/blockwriter/block_writer.h"

namespace washi {
namespace {

constexpr size_t FrameBytes = PageWidth * PageHeight * 3;

// A renderer bound to its own scene memory and frame buffer; memory is declared first so it exists
// when the renderer is constructed from it.
struct Page {
  std::unique_ptr<SceneMemory> memory = std::make_unique<SceneMemory>();
  std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>(memory.get());
  std::vector<uint8_t> frame = std::vector<uint8_t>(FrameBytes);

  explicit Page(int32_t direction) {
    // For a negative direction, row 0 is the last row of the buffer: with rows 640 pixels wide,
    // that row starts 1920 bytes before the end.
    uint8_t* row0 = direction > 0 ? frame.data() : frame.data() + FrameBytes - PageWidth * 3;
    AttachFrameBuffer(*renderer, row0, direction);
  }
};

void FrameCopy(benchmark::State& state) {
  std::vector<uint8_t> source(FrameBytes, 200);
  std::vector<uint8_t> frame(FrameBytes);
  for (auto _ : state) {
    std::memcpy(frame.data(), source.data(), FrameBytes);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  // Counts one whole frame per iteration, so copying and drawing report throughput on the same
  // scale.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FrameBytes));
}
BENCHMARK(FrameCopy);

void DrawPaperFrame(benchmark::State& state) {
  Page page(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    DrawPaper(*page.renderer);
    benchmark::DoNotOptimize(page.frame.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FrameBytes));
}
// Runs once for each row order, top-down (+1) and bottom-up (-1).
BENCHMARK(DrawPaperFrame)->Arg(+1)->Arg(-1)->ArgName("direction");

void DrawGlyphRunsFullList(benchmark::State& state) {
  Page page(+1);
  const std::vector<uint8_t> record = GlyphRecordBytes(SolidGlyph(24, 24, 24, 9));
  // The single glyph record sits at the start of the block buffer.
  std::copy(record.begin(), record.end(), page.memory->BlockBuffer);
  for (int i = 0; i < 255; ++i) {
    // 255 runs, 26 to a row and 24 pixels apart, starting 40 rows down: run 30 goes to x 96, y 64.
    const auto x = static_cast<uint16_t>(24 * (i % 26));
    const auto y = static_cast<uint16_t>(24 * (i / 26) + 40);
    AddGlyphRun(*page.renderer, x, y, 16, 3, static_cast<uint8_t>(i % 3));
  }
  SetCaret(*page.renderer, 600, 300);
  for (auto _ : state) {
    DrawPaper(*page.renderer);
    DrawGlyphRuns(*page.renderer);
    benchmark::DoNotOptimize(page.frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DrawGlyphRunsFullList);

// A full-page picture of short colour runs broken by transparent gaps: close
// to the most codes a page can take.
std::vector<uint8_t> FullPagePicture(int seed) {
  PictureSpec picture;
  picture.Width = PageWidth;
  picture.Height = PageHeight;
  // Entry 0 is left unset; entries 1 to 63 get colours masked to 15 bits.
  for (int i = 1; i < 64; ++i) picture.Palette[i] = static_cast<uint16_t>((i * 1237 + seed * 31) & 0x7FFF);
  std::vector<uint8_t> indices;
  indices.reserve(PageWidth * PageHeight);
  for (int y = 0; y < PageHeight; ++y) {
    for (int x = 0; x < PageWidth; ++x) {
      // Three pixels in every 23 along each diagonal are index 0, the gap; the rest take indices 1
      // to 63. With seed 0, the pixel at x 0, y 0 is a gap.
      const bool gap = (x + y + seed) % 23 < 3;
      indices.push_back(gap ? 0 : static_cast<uint8_t>(1 + (x / 3 + y / 5 + seed) % 63));
    }
  }
  picture.Runs = EncodePictureRuns(indices);
  return PictureRecordBytes(picture);
}

void DrawLayersFourPictures(benchmark::State& state) {
  Page page(+1);
  // Clears every picture layer before any picture is loaded into them.
  ResetLayers(*page.renderer, PictureLayerCount);
  Position at = 0;
  for (int i = 0; i < PictureLayerCount; ++i) {
    const std::vector<uint8_t> record = FullPagePicture(i);
    // Records are packed end to end in the block buffer; `at` is where each one starts, and
    // LoadPicture is given that position.
    std::copy(record.begin(), record.end(), page.memory->BlockBuffer + at);
    PictureLayer& layer = page.renderer->Layers[i];
    LoadPicture(*page.renderer, layer.Slot, at);
    layer.Shown = -1;
    layer.Alpha = 255;
    // Advances past this record so the next picture is written directly after it.
    at += static_cast<Position>(record.size());
  }
  for (auto _ : state) {
    DrawPaper(*page.renderer);
    DrawLayers(*page.renderer);
    benchmark::DoNotOptimize(page.frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DrawLayersFourPictures);

void GeneratePaper(benchmark::State& state) {
  // One byte for each pixel of the page.
  std::vector<uint8_t> paper(PageWidth * PageHeight);
  for (auto _ : state) {
    GeneratePaperTexture(paper.data());
    benchmark::DoNotOptimize(paper.data());
  }
}
BENCHMARK(GeneratePaper);

}  // namespace
}  // namespace washi

// Supplies the benchmark runner's main, which runs the benchmarks registered above.
BENCHMARK_MAIN();
