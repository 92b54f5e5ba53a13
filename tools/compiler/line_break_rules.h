#pragma once

// Which characters may not start or end a line (kinsoku), and the character
// classes the compiler's line breaking and ruby notation depend on.

#include <cstdint>

#include "format/glyph_record.h"

namespace washi::scene {

// The break flags of a character (MayNotStartLine, MayNotEndLine), from the
// rule table in line_break_rules.cpp.
uint8_t BreakFlagsFor(char32_t character);

// Characters that make up the base of `漢字《かんじ》` ruby without a ｜ marker:
// ideographs and the marks that stand for them (々, 〆, 〇, ヶ).
bool IsKanji(char32_t character);

// Characters of Latin-script words: lines never break between two of them
// (the compiler ends lines at spaces instead). Japanese text breaks between
// any two characters, subject to the break flags.
bool IsWordCharacter(char32_t character);

}  // namespace washi::scene
