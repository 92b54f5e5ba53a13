#pragma once

// Draws glyphs from a font file with FreeType into the player's glyph
// records: 16-level ink, two pixels a byte, cropped at the top so that the
// vertical offset puts every glyph of a size on one shared baseline. A text
// glyph's rows reach down to a common line bottom (below the em box and the
// Latin descenders), so that every line of text is equally tall whatever its
// characters.

#include <memory>
#include <optional>
#include <string>

#include "tools/compiler/scene_compiler.h"

namespace washi::scene {

// Text suits the 448-pixel line (about 24 characters) and the player's
// 24-pixel hit distance; ruby fits the 10 pixels above a line.
inline constexpr int TextPixelSize = 16;
inline constexpr int RubyPixelSize = 9;

class FontRasteriser : public GlyphProvider {
 public:
  // Opens the font. Returns nothing, with a sentence in `error`, when the
  // file is missing or is not a font FreeType can read.
  static std::unique_ptr<FontRasteriser> Open(const std::string& fontFile, std::string& error);
  ~FontRasteriser() override;

  bool Render(GlyphKey key, GlyphSpec& glyph, std::string& error) override;
  int PixelSize(GlyphSize size) const override {
    return size == GlyphSize::Text ? TextPixelSize : RubyPixelSize;
  }

 private:
  struct Font;
  explicit FontRasteriser(std::unique_ptr<Font> font);
  std::unique_ptr<Font> font_;
};

// The file of the Japanese font fontconfig prefers; nothing, with a sentence
// in `error`, when no installed font covers Japanese.
std::optional<std::string> FindJapaneseFont(std::string& error);

}  // namespace washi::scene
