/*
 * Wraps the shared Japanese font lookup, turning an empty result into nullopt and an error message
 * telling how to fix it.
 */
#include "fonts/japanese_font.h"
#include "tools/compiler/glyph_rasteriser.h"

namespace washi::scene {

std::optional<std::string> FindJapaneseFont(std::string& error) {
  std::string file = washi::FindJapaneseFont();
  if (file.empty()) {
    error =
        "no Japanese font is installed (fontconfig finds none for lang=ja); install fonts-vlgothic or name a "
        "font with --font FILE";
    return std::nullopt;
  }
  return file;
}

}  // namespace washi::scene
