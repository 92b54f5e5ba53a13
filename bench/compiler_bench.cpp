// The scene compiler on a long block: parsing, line breaking with the
// break-rule lookups, page analysis and assembly, with glyphs from a fake
// font so that only the compiler's own work is timed. The fuzzer and
// `washi check` on large scenes spend their time here.

#include <benchmark/benchmark.h>

#include <string>

#include "tools/compiler/scene_compiler.h"

namespace washi {
namespace {

class BoxFont : public scene::GlyphProvider {
 public:
  bool Render(scene::GlyphKey key, GlyphSpec& glyph, std::string&) override {
    const int advance = key.Size == scene::GlyphSize::Ruby ? 9 : key.Character < 128 ? 8 : 16;
    const int rows = key.Size == scene::GlyphSize::Ruby ? 9 : 16;
    glyph = SolidGlyph(static_cast<uint8_t>(advance), static_cast<uint8_t>(advance - 2),
                       static_cast<uint8_t>(rows));
    return true;
  }
  int PixelSize(scene::GlyphSize size) const override { return size == scene::GlyphSize::Ruby ? 9 : 16; }
};

class NoPictures : public scene::PictureProvider {
 public:
  bool Load(const std::string& file, PictureSpec&, std::string& error) override {
    error = "the picture " + file + " is missing";
    return false;
  }
};

// Pages of flowing text with ruby, closing marks and a choice, as a long
// chapter has them.
std::string LongBlock(int pages) {
  std::string text;
  for (int page = 0; page < pages; ++page) {
    text += "*p" + std::to_string(page) + "\n";
    text +=
        "　夕暮《ゆうぐれ》の空に、灯りがひとつともった。それは｜紙の灯り《かみのあかり》と呼ばれている。"
        "「どこへ行くの？」と彼女はたずねた。\n";
    text += "　せせらぎの音が近づいてくる。川べりの道は、町の灯りが見えるところまで続いていた。\n";
    text += "[choice p" + std::to_string((page + 1) % pages) + "]次の頁へ\n[stop]\n";
  }
  return text;
}

void CompileLongBlock(benchmark::State& state) {
  scene::SceneSource source;
  source.Blocks.push_back({0, "block0.txt", LongBlock(static_cast<int>(state.range(0)))});
  for (auto _ : state) {
    BoxFont font;
    NoPictures pictures;
    const scene::CompiledScene compiled = scene::CompileScene(source, font, pictures);
    if (!compiled.Errors.empty()) state.SkipWithError(compiled.Errors.front().Text().c_str());
    benchmark::DoNotOptimize(compiled.Blocks);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(source.Blocks[0].Text.size()));
}
BENCHMARK(CompileLongBlock)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace washi
