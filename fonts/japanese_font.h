#pragma once

// One way to find a font that draws Japanese, for the scene compiler's
// glyphs and the player's message boxes alike.

#include <string>

namespace washi {

// The file of VL Gothic where it is installed, else of the font fontconfig
// prefers for Japanese sans-serif text; when fontconfig cannot answer, the
// file of VL Gothic at its Debian place. Only a font that has kana, kanji
// and Japanese punctuation counts. Empty when there is none.
std::string FindJapaneseFont();

}  // namespace washi
