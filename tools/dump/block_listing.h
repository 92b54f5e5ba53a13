#pragma once

// A readable listing of a block: every instruction with its offset, name and
// operands; label targets by name; glyphs as the characters they were drawn
// from (from the block's legend) or as a small ink preview; pictures by size,
// palette and run codes. Every read is bounds-checked, so a damaged block
// gives a listing that says where it goes wrong.

#include <cstdint>
#include <span>
#include <string>

namespace washi {

struct ListingOptions {
  bool Previews = false;  // an ink preview under every glyph record, not only unknown ones
};

std::string ListBlock(std::span<const uint8_t> block, const ListingOptions& options = {});

}  // namespace washi
