#pragma once

// The legend a compiled block carries for its readers: which character each
// glyph record was drawn from, the names of its labels and the files of its
// pictures. It rides in the block's first OpSkipData, which the player steps
// over; `washi dump` uses it to show text as text.
//
// Layout of the skip-data payload: the magic text, then entries, then 'E'.
//   'G' offset(3) size(1) length(1) UTF-8 character   a glyph record
//   'L' offset(3) length(1) name                       a label
//   'P' offset(3) length(1) file name                  a picture record
// Offsets are big-endian, counted from the start of the block.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/blockwriter/block_writer.h"

namespace washi {

inline constexpr std::string_view BlockLegendMagic = "washi legend 1\n";

struct LegendEntry {
  char Tag = 'G';                  // 'G', 'L' or 'P'
  uint32_t Offset = 0;             // when read
  BlockWriter::Label Target = -1;  // when written
  uint8_t Size = 0;                // glyphs: the pixel size they were drawn at
  std::string Text;                // at most 255 bytes are kept
};

// Writes the legend as an OpSkipData instruction.
void WriteBlockLegend(BlockWriter& writer, const std::vector<LegendEntry>& entries);

// Reads a legend from an OpSkipData payload; nothing when the payload is not
// a legend or is damaged.
std::optional<std::vector<LegendEntry>> ReadBlockLegend(std::span<const uint8_t> payload);

}  // namespace washi
