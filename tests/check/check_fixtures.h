#pragma once

// Lines and pages for the checker's fixture games.

#include "tools/blockwriter/block_writer.h"

namespace washi::check::testing {

// A line of one glyph. Text flows until a line fills; an alignment lays out
// the line at once (and holds for that line only), as the compiler ends
// each line of a page, so the glyph has its hit point from then on.
inline void Line(BlockWriter& writer, BlockWriter::Label glyph) {
  writer.GlyphRef(glyph);
  writer.Op(OpAlignLeft);
}

// A page of one line, ended by a stop.
inline void Page(BlockWriter& writer, BlockWriter::Label glyph) {
  Line(writer, glyph);
  writer.Op(OpStop);
}

inline GlyphSpec Glyph() {
  return SolidGlyph(24, 24, 24, 9);
}

}  // namespace washi::check::testing
