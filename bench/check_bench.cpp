// washi check's walk: every path of a generated 50-block game (five pages a
// block, two choices that meet again, a timed page) and of the demo, and the
// quick check `washi build` runs after each build.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/blockwriter/block_writer.h"
#include "tools/check/game_check.h"

namespace washi {
namespace {

constexpr int GeneratedBlocks = 50;

void Line(BlockWriter& writer, BlockWriter::Label glyph, int glyphs) {
  for (int i = 0; i < glyphs; ++i) writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);
}

// A ten-glyph line, then two choices each followed by a four-glyph line and a stop. The left
// branch waits (1500), shows a page and jumps to the shared closing page. The right branch shows
// its page and falls through into it.
std::vector<uint8_t> GeneratedBlock(int number) {
  BlockWriter w;
  const auto glyph = w.Glyph(SolidGlyph(24, 24, 24, 9));
  const auto left = w.NewLabel(), right = w.NewLabel(), square = w.NewLabel();
  Line(w, glyph, 10);
  w.Choice(left);
  Line(w, glyph, 4);
  w.Choice(right);
  Line(w, glyph, 4);
  w.Op(OpStop);
  w.Bind(left);
  w.Wait(1500);
  Line(w, glyph, 12);
  w.Op(OpStop);
  w.Jump(square);
  w.Bind(right);
  Line(w, glyph, 12);
  w.Op(OpStop);
  w.Bind(square);
  Line(w, glyph, 8);
  w.Op(OpStop);
  // Each block except the last changes to the next one, so blocks 0 to 48 form one chain and block
  // 49 halts.
  if (number + 1 < GeneratedBlocks) {
    w.ChangeBlock(static_cast<uint8_t>(number + 1));
  } else {
    w.Op(OpHalt);
  }
  return w.Finish();
}

// The generated game, written once into a temporary folder that goes when
// the program ends.
struct GeneratedFolder {
  std::string path;
  ~GeneratedFolder() {
    std::error_code error;
    if (!path.empty()) std::filesystem::remove_all(path, error);
  }
};

const std::string& GeneratedGame() {
  // A function-local static, so the folder is built on the first call only; its destructor removes
  // it at program exit.
  static const GeneratedFolder folder{[] {
    std::string pattern = (std::filesystem::temp_directory_path() / "washi-bench-XXXXXX").string();
    // If mkdtemp fails the path is empty: the destructor skips it and CheckFolder reports the
    // benchmark as skipped.
    if (::mkdtemp(pattern.data()) == nullptr) return std::string();
    const std::string game = pattern + "/";
    for (int number = 0; number < GeneratedBlocks; ++number) {
      // Blocks are grouped sixteen to a folder: number >> 4 puts blocks 0 to 15 in DIV0 and block
      // 37 in DIV2.
      const std::string division = game + "Block/DIV" + std::to_string(number >> 4) + "/";
      std::filesystem::create_directories(division);
      const std::vector<uint8_t> bytes = GeneratedBlock(number);
      std::ofstream(division + "Block" + std::to_string(number) + ".dat", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return game;
  }()};
  return folder.path;
}

void CheckFolder(benchmark::State& state, const std::string& game, bool quick) {
  // Without a game folder that has a Block subfolder, the benchmark is skipped instead of timing a
  // check that would fail at once.
  if (game.empty() || !std::filesystem::exists(game + "Block")) {
    state.SkipWithError("no game folder");
    return;
  }
  check::CheckOptions options;
  options.quick = quick;
  size_t states = 0;
  for (auto _ : state) {
    const check::CheckReport report = check::CheckGame(game, options);
    // Only the final iteration's count is kept; it is reported as the states counter after the
    // loop.
    states = report.summary.states;
    benchmark::DoNotOptimize(states);
  }
  state.counters["states"] = static_cast<double>(states);
}

void CheckGenerated50Blocks(benchmark::State& state) {
  CheckFolder(state, GeneratedGame(), false);
}
BENCHMARK(CheckGenerated50Blocks)->Unit(benchmark::kMillisecond);

void QuickCheckGenerated50Blocks(benchmark::State& state) {
  CheckFolder(state, GeneratedGame(), true);
}
BENCHMARK(QuickCheckGenerated50Blocks)->Unit(benchmark::kMillisecond);

void CheckDemo(benchmark::State& state) {
  CheckFolder(state, WASHI_DEMO_GAME_DIR "/", false);
}
BENCHMARK(CheckDemo)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace washi
