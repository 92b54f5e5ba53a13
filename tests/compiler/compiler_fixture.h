#pragma once

// Compiling small sources without a font or picture files: glyphs are solid
// boxes with fixed advances, pictures come from a map. What a source compiles
// to is checked through the block listing, as a reader of `washi dump` sees it.

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/compiler/scene_compiler.h"
#include "tools/dump/block_listing.h"

namespace washi::testing {

// Advances: 16 for Japanese text, 8 for ASCII, 9 for every ruby glyph; all
// 16 rows tall from the line's top, but 。 which sits low.
class FakeGlyphs : public scene::GlyphProvider {
 public:
  std::set<char32_t> missing;  // characters the "font" lacks
  int asciiAdvance = 8;
  int textAdvance = 16;

  bool Render(scene::GlyphKey key, GlyphSpec& glyph, std::string& error) override {
    if (missing.count(key.Character)) {
      error = "the font has no glyph for this character";
      return false;
    }
    const int advance = key.Size == scene::GlyphSize::Ruby ? 9
                        : key.Character < 128              ? asciiAdvance
                                                           : textAdvance;
    const int rows = key.Size == scene::GlyphSize::Ruby ? 9 : 16;
    glyph = SolidGlyph(static_cast<uint8_t>(advance), static_cast<uint8_t>(advance - 2),
                       static_cast<uint8_t>(rows));
    if (key.Character == U'。' && key.Size == scene::GlyphSize::Text) {
      // Sits low, as in a real font: 6 rows drawn 10 rows below the line's top.
      glyph = SolidGlyph(static_cast<uint8_t>(advance), 6, 6, 15, 0, 20);
    }
    return true;
  }
  int PixelSize(scene::GlyphSize size) const override { return size == scene::GlyphSize::Ruby ? 9 : 16; }
};

class FakePictures : public scene::PictureProvider {
 public:
  std::map<std::string, PictureSpec> files;

  bool Load(const std::string& file, PictureSpec& picture, std::string& error) override {
    const auto it = files.find(file);
    if (it == files.end()) {
      error = "the picture " + file + " is missing";
      return false;
    }
    picture = it->second;
    return true;
  }
};

// A picture of the given size, all of colour 1.
inline PictureSpec SolidPicture(int16_t width, int16_t height) {
  PictureSpec picture;
  picture.Width = width;
  picture.Height = height;
  picture.Palette[1] = 0x7FFF;
  picture.Runs = EncodePictureRuns(std::vector<uint8_t>(static_cast<size_t>(width) * height, 1));
  return picture;
}

struct SceneFixture {
  FakeGlyphs glyphs;
  FakePictures pictures;
  scene::SceneSource scene;

  SceneFixture& Block(int number, const std::string& text) {
    scene.Blocks.push_back({number, "block" + std::to_string(number) + ".txt", text});
    return *this;
  }
  SceneFixture& Track(int number) {
    scene.Tracks.insert(number);
    return *this;
  }
  scene::CompiledScene Compile() { return scene::CompileScene(scene, glyphs, pictures); }

  // Every error as "file:line:column: message".
  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const scene::Diagnostic& error : Compile().Errors) out.push_back(error.Text());
    return out;
  }
};

// The listing's script lines without offsets: "OpStop", "GlyphRef 'あ'",
// "OpLabel *left", "*left" (a label's place). The data before the script
// (legend, pictures, glyph records) is left out.
inline std::vector<std::string> Instructions(const std::vector<uint8_t>& block) {
  std::vector<std::string> out;
  std::istringstream listing(ListBlock(block));
  std::string line;
  bool script = false;
  while (std::getline(listing, line)) {
    if (line.empty() || line[0] == ';' || line[0] == ' ') continue;
    if (line[0] == '*') {
      out.push_back(line);
      continue;
    }
    // Drop the offset column and every "@000123" operand; collapse spaces.
    std::string collapsed;
    std::istringstream words(line.substr(8));
    std::string word;
    while (words >> word) {
      if (word.size() == 7 && word[0] == '@') continue;
      if (!collapsed.empty()) collapsed += ' ';
      collapsed += word;
    }
    if (!script && (collapsed.starts_with("OpSkipData") || collapsed.starts_with("OpSkipGlyph"))) continue;
    script = true;
    out.push_back(collapsed);
  }
  return out;
}

// Compiles `text` as block 0 of a scene and returns its script's instructions.
inline std::vector<std::string> CompileScript(const std::string& text) {
  SceneFixture fixture;
  fixture.Block(0, text);
  const scene::CompiledScene compiled = fixture.Compile();
  if (!compiled.Errors.empty()) return {"error: " + compiled.Errors.front().Text()};
  return Instructions(compiled.Blocks.at(0));
}

}  // namespace washi::testing
