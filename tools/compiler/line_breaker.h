#pragma once

// Decides where the lines of each paragraph end. The player lays out flowing
// text by itself: it ends a line once the pending glyphs grow too wide, with
// the Japanese break rule for the last two. The compiler knows every width
// and that rule, so it follows the player's layout step by step and ends a
// line itself (with an alignment step) wherever the player's break would be
// wrong for the reader:
//
//  - inside a Latin word (the line ends at the space before the word);
//  - where two ruby groups would wait on one line (the player keeps only one
//    pair of ruby lists, so the first group would show the second's glyphs);
//  - on lines of a paragraph aligned left, centred or right, which the
//    player would otherwise justify;
//  - where the player's line would hold nothing and end the page early;
//  - where a line would no longer fit its gaps (the player does not count
//    the items it carries over from the line before), or a ruby reading
//    would run off the page.
//
// The end of every paragraph becomes the alignment step that places its last
// line; an empty line gets none (two steps in a row would leave the layout
// stuck in line-by-line mode).

#include <functional>
#include <vector>

#include "tools/compiler/block_program.h"

namespace washi::scene {

struct GlyphMetrics {
  int Advance = 0;
  int Rows = 0;
  int Offset = 0;    // rows between the line's top and the glyph's first row
  int InkWidth = 0;  // pixels of ink from the pen position (two a byte)
};
using MetricsLookup = std::function<GlyphMetrics(GlyphKey)>;

// Rewrites program.Code: every LineBreak becomes an alignment step (or
// nothing, when its line holds no item), forced line ends are inserted, and
// spaces at the ends of forced lines are dropped. Each instruction after
// which the player lays out a line records it in its Lines. `memoGlyph` is
// the widest and tallest glyph a memo listing may show. Lines split only
// because they would hold two ruby groups go to `warnings`.
void BreakLines(BlockProgram& program, const MetricsLookup& metrics, GlyphMetrics memoGlyph,
                std::vector<SourceError>& errors, std::vector<SourceError>& warnings);

}  // namespace washi::scene
