/*
 * Writes and reads the legend payload. EncodeBlockLegend appends the magic, then each entry's
 * header and text, then the end tag. ReadBlockLegend walks the same layout back, and it rejects
 * any unknown tag, any entry that runs past the payload and a payload without an end tag. Both
 * sides size each header through EntryHeaderBytes, so they cannot disagree on where the text
 * begins.
 */
#include "format/block_legend.h"

#include <algorithm>

#include "format/byte_order.h"

namespace washi {

namespace {

// The bytes an entry takes before its text: tag, offset, the glyph size for
// glyphs, and the text's length.
constexpr size_t EntryHeaderBytes(char tag) {
  // Glyph headers are 6 bytes; label and picture headers are 5.
  return 1 + 3 + (tag == LegendGlyph ? 1 : 0) + 1;
}
constexpr size_t OffsetField = 1;

}  // namespace

std::vector<uint8_t> EncodeBlockLegend(std::span<const LegendEntry> entries,
                                       std::vector<size_t>* offsetFields) {
  std::vector<uint8_t> payload(BlockLegendMagic.begin(), BlockLegendMagic.end());
  if (offsetFields != nullptr) offsetFields->clear();
  for (const LegendEntry& entry : entries) {
    const size_t at = payload.size();
    // The length must fit its single byte, so longer texts are cut to 255 bytes.
    const size_t length = std::min(entry.Text.size(), LegendTextLimit);
    // For a glyph 'あ' (3 UTF-8 bytes) placed first, at is 15 (the magic's length), its offset
    // field sits at 16, and the next entry starts at 15 + 6 + 3 = 24.
    payload.resize(at + EntryHeaderBytes(entry.Tag));
    payload[at] = static_cast<uint8_t>(entry.Tag);
    // Only the low 24 bits of Offset are stored.
    WriteBe24(&payload[at + OffsetField], entry.Offset);
    if (entry.Tag == LegendGlyph) payload[at + OffsetField + 3] = entry.Size;
    // The length byte is the last header byte for every tag, so back() finds it without knowing
    // the tag.
    payload.back() = static_cast<uint8_t>(length);
    payload.insert(payload.end(), entry.Text.begin(),
                   entry.Text.begin() + static_cast<std::ptrdiff_t>(length));
    if (offsetFields != nullptr) offsetFields->push_back(at + OffsetField);
  }
  payload.push_back(static_cast<uint8_t>(LegendEnd));
  return payload;
}

std::optional<std::vector<LegendEntry>> ReadBlockLegend(std::span<const uint8_t> payload) {
  if (payload.size() < BlockLegendMagic.size() ||
      std::string_view(reinterpret_cast<const char*>(payload.data()), BlockLegendMagic.size()) !=
          BlockLegendMagic) {
    return std::nullopt;
  }
  std::vector<LegendEntry> entries;
  size_t at = BlockLegendMagic.size();
  while (at < payload.size()) {
    const char tag = static_cast<char>(payload[at]);
    if (tag == LegendEnd) return entries;
    if (tag != LegendGlyph && tag != LegendLabel && tag != LegendPicture) return std::nullopt;
    const size_t header = EntryHeaderBytes(tag);
    if (at + header > payload.size()) return std::nullopt;
    LegendEntry entry;
    entry.Tag = tag;
    entry.Offset = ReadBe24(&payload[at + OffsetField]);
    if (tag == LegendGlyph) entry.Size = payload[at + OffsetField + 3];
    // The length byte is read only after the header has been bounds-checked.
    const size_t length = payload[at + header - 1];
    if (at + header + length > payload.size()) return std::nullopt;
    entry.Text.assign(reinterpret_cast<const char*>(payload.data()) + at + header, length);
    entries.push_back(std::move(entry));
    at += header + length;
  }
  return std::nullopt;  // no end mark
}

}  // namespace washi
