// Scene sources: the input is the text of block 0 of a scene whose block 1 is
// one line of text and which has every track. The compiler must place each
// mistake it reports, the parser's included, on a line its file has. What
// compiles must play as the compiler promises: the player never finds
// damaged data in it, every block it enters is there, and every glyph lies
// wholly on the page, above the rows that glyphs never ink.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/frame_driver.h"
#include "fuzz/fuzz_check.h"
#include "tools/compiler/scene_compiler.h"

namespace {

using washi::GlyphSpec;
using washi::PictureSpec;
namespace scene = washi::scene;

// Glyphs of a few widths and heights; the private-use area is missing, as
// characters a font lacks.
class FakeFont : public scene::GlyphProvider {
 public:
  bool Render(scene::GlyphKey key, GlyphSpec& glyph, std::string& error) override {
    if (key.Character >= 0xE000 && key.Character <= 0xF8FF) {
      error = "the font has no glyph for this character";
      return false;
    }
    int advance = 9;
    int rows = 9;
    if (key.Size == scene::GlyphSize::Text) {
      advance = key.Character < 128 ? 8 : 12 + static_cast<int>(key.Character % 3) * 4;
      rows = 16 + static_cast<int>(key.Character % 2) * 4;
    }
    glyph = washi::SolidGlyph(static_cast<uint8_t>(advance), static_cast<uint8_t>(advance - 2),
                              static_cast<uint8_t>(rows));
    return true;
  }
  int PixelSize(scene::GlyphSize size) const override { return size == scene::GlyphSize::Ruby ? 9 : 20; }
};

// Every picture file exists, its size taken from its name; but "missing.png".
class FakePictures : public scene::PictureProvider {
 public:
  bool Load(const std::string& file, PictureSpec& picture, std::string& error) override {
    if (file == "missing.png") {
      error = "the picture missing.png is missing";
      return false;
    }
    const uint64_t hash = washi::fuzz::HashBytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    picture.Width = static_cast<int16_t>(1 + hash % 120);
    picture.Height = static_cast<int16_t>(1 + (hash >> 8) % 80);
    picture.Palette[1] = 0x7FFF;
    picture.Palette[2] = 0x001F;
    std::vector<uint8_t> indices(static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height));
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>((i / 5) % 3);
    picture.Runs = washi::EncodePictureRuns(indices);
    return true;
  }
};

void CheckPosition(scene::SourcePosition position, int lines) {
  WASHI_FUZZ_CHECK(position.Line >= 1 && position.Line <= lines);
  WASHI_FUZZ_CHECK(position.Column >= 1);
}

// Every glyph of the page lies inside it and above the rows glyphs never ink.
void CheckGlyphsOnPage(const washi::Engine& engine) {
  const washi::Renderer& render = engine.Render;
  for (int i = 0; i < render.RunCount; ++i) {
    const washi::GlyphRun& run = render.GlyphRunList[i];
    const uint8_t* ink = washi::SceneBytes(engine.Memory, run.Bitmap, 3);
    WASHI_FUZZ_CHECK(ink != nullptr);
    WASHI_FUZZ_CHECK(run.X + 2 * ink[0] <= washi::PageWidth);
    WASHI_FUZZ_CHECK(run.Y + ink[2] / 2 + ink[1] <= washi::GlyphRowLimit);
  }
}

// A scene of two blocks that has every track; block 0's text is the input's.
scene::SceneSource& SceneWithBlock0(const uint8_t* data, size_t size) {
  static scene::SceneSource source = [] {
    scene::SceneSource scene;
    scene.Blocks.push_back({0, "block0.txt", ""});
    scene.Blocks.push_back({1, "block1.txt", "一\n"});
    for (int track = 0; track < 256; ++track) scene.Tracks.insert(track);
    return scene;
  }();
  source.Blocks[0].Text.assign(reinterpret_cast<const char*>(data), size);
  return source;
}

int LinesOf(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const scene::SceneSource& source = SceneWithBlock0(data, size);
  FakeFont font;
  FakePictures pictures;
  const scene::CompiledScene compiled = scene::CompileScene(source, font, pictures);
  if (!compiled.Errors.empty()) {
    // Every mistake, the parser's included, on a line its own file has.
    const int lines[] = {LinesOf(source.Blocks[0].Text), LinesOf(source.Blocks[1].Text)};
    for (const scene::Diagnostic& error : compiled.Errors) {
      const auto file =
          std::find_if(source.Blocks.begin(), source.Blocks.end(),
                       [&error](const scene::BlockSource& block) { return block.FileName == error.File; });
      WASHI_FUZZ_CHECK(file != source.Blocks.end());
      CheckPosition(error.Position, lines[file - source.Blocks.begin()]);
      WASHI_FUZZ_CHECK(!error.Message.empty());
    }
    WASHI_FUZZ_CHECK(compiled.Blocks.empty());
    return 0;
  }

  WASHI_FUZZ_CHECK(compiled.Blocks.size() == 2);
  washi::fuzz::FrameDriver driver;
  for (const auto& [number, bytes] : compiled.Blocks) {
    WASHI_FUZZ_CHECK(bytes.size() <= washi::BlockBufferSize);
    driver.host.AddBlock(static_cast<uint16_t>(number), bytes);
  }
  WASHI_FUZZ_CHECK(driver.Start(+1));
  const washi::fuzz::FramesPlayed played =
      driver.Play(200, washi::fuzz::HashBytes(data, size), CheckGlyphsOnPage);
  WASHI_FUZZ_CHECK(!played.stoppedByError);
  WASHI_FUZZ_CHECK(driver.host.messages.empty());
  WASHI_FUZZ_CHECK(driver.host.diagnostics.empty());
  return 0;
}
