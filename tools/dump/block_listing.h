#pragma once

// A readable listing of a block: every instruction with its offset, name and
// operands; label targets by name; glyphs as the characters they were drawn
// from (from the block's legend) or as a small ink preview; pictures by size,
// palette and run codes. Every read is bounds-checked, so a damaged block
// gives a listing that says where it goes wrong.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace washi {

struct ListingOptions {
  bool Previews = false;  // an ink preview under every glyph record, not only unknown ones
};

std::string ListBlock(std::span<const uint8_t> block, const ListingOptions& options = {});

// The listing, and what in it shows the bytes are no sound block: an
// invalid opcode, an instruction cut off by the block's end, data that runs
// past it, a label that points inside an instruction, an empty block. The
// player would stop on any of them; `Problems` has one sentence for each.
struct BlockListing {
  std::string Text;
  std::vector<std::string> Problems;
};
BlockListing ListBlockWithProblems(std::span<const uint8_t> block, const ListingOptions& options = {});

}  // namespace washi
