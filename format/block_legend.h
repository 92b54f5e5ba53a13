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

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace washi {

inline constexpr std::string_view BlockLegendMagic = "washi legend 1\n";

inline constexpr char LegendGlyph = 'G';
inline constexpr char LegendLabel = 'L';
inline constexpr char LegendPicture = 'P';
inline constexpr char LegendEnd = 'E';
inline constexpr size_t LegendTextLimit = 255;  // longer texts are cut

struct LegendEntry {
  char Tag = LegendGlyph;
  uint32_t Offset = 0;
  uint8_t Size = 0;  // glyphs: the pixel size they were drawn at
  std::string Text;
};

// The payload for `entries`, magic and end mark included. A writer that
// learns the offsets only later (as the block writer resolves its labels) gets
// where each entry's three offset bytes lie in the payload in `offsetFields`.
std::vector<uint8_t> EncodeBlockLegend(std::span<const LegendEntry> entries,
                                       std::vector<size_t>* offsetFields = nullptr);

// Reads a legend from an OpSkipData payload; nothing when the payload is not
// a legend or is damaged.
std::optional<std::vector<LegendEntry>> ReadBlockLegend(std::span<const uint8_t> payload);

}  // namespace washi
