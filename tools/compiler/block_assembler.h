#pragma once

// Writes a finished program as block bytes: the legend first, then the
// picture records and glyph records (all stepped over by the player), then
// the script. A script that can run off its end is closed with OpHalt, so the
// last page stays on screen instead of running into whatever follows.

#include <cstdint>
#include <map>
#include <vector>

#include "tools/blockwriter/block_writer.h"
#include "tools/compiler/block_program.h"

namespace washi::scene {

struct BlockAssets {
  std::map<GlyphKey, GlyphSpec> Glyphs;  // every glyph the program uses
  std::vector<PictureSpec> Pictures;     // by PictureIndex
  int TextPixelSize = 16;                // recorded in the legend
  int RubyPixelSize = 9;
};

// Returns the block's bytes; adds an error (and returns what it has) when the
// block grows past the player's block buffer.
std::vector<uint8_t> AssembleBlock(const BlockProgram& program, const BlockAssets& assets,
                                   std::vector<SourceError>& errors);

}  // namespace washi::scene
