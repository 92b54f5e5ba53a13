/*
 * Writes and reads the block legend as the payload of one OpSkipData instruction. The writer must
 * know the whole payload length before writing the first byte, so it sums entry sizes first, using
 * the same layout the reader uses to step over entries. The reader checks the magic, then walks
 * tagged entries until 'E', and gives nothing on an unknown tag, a short entry or a missing end.
 */
#include "tools/dump/block_legend.h"

namespace washi {

namespace {

constexpr size_t kMaxText = 255;

// Bytes one entry takes: the tag, three offset bytes, a size byte for glyphs only, a length byte
// and the text cut to 255 bytes. A label "start" takes 1+3+1+5 = 10 bytes; a glyph whose character
// is three UTF-8 bytes takes 1+3+1+1+3 = 9.
size_t EntrySize(const LegendEntry& entry) {
  const size_t text = std::min(entry.Text.size(), kMaxText);
  return 1 + 3 + (entry.Tag == 'G' ? 1 : 0) + 1 + text;
}

}  // namespace

void WriteBlockLegend(BlockWriter& writer, const std::vector<LegendEntry>& entries) {
  // The extra byte is the closing 'E'.
  size_t size = BlockLegendMagic.size() + 1;
  for (const LegendEntry& entry : entries) size += EntrySize(entry);
  writer.Op(OpSkipData);
  writer.Offset24(static_cast<uint32_t>(size + 3));  // the length counts its own three bytes
  for (char c : BlockLegendMagic) writer.Byte(static_cast<uint8_t>(c));
  for (const LegendEntry& entry : entries) {
    writer.Byte(static_cast<uint8_t>(entry.Tag));
    writer.Offset24(entry.Target);
    if (entry.Tag == 'G') writer.Byte(entry.Size);
    // The length byte holds at most 255, so longer text is cut here exactly as EntrySize counted
    // it.
    const size_t length = std::min(entry.Text.size(), kMaxText);
    writer.Byte(static_cast<uint8_t>(length));
    for (size_t i = 0; i < length; ++i) writer.Byte(static_cast<uint8_t>(entry.Text[i]));
  }
  writer.Byte('E');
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
    // Bytes after the end mark are ignored.
    if (tag == 'E') return entries;
    if (tag != 'G' && tag != 'L' && tag != 'P') return std::nullopt;
    const size_t header = 1 + 3 + (tag == 'G' ? 1 : 0) + 1;
    if (at + header > payload.size()) return std::nullopt;
    LegendEntry entry;
    entry.Tag = tag;
    // Three bytes, big-endian: 01 02 03 reads as 0x010203.
    entry.Offset = (uint32_t{payload[at + 1]} << 16) | (uint32_t{payload[at + 2]} << 8) | payload[at + 3];
    if (tag == 'G') entry.Size = payload[at + 4];
    // The length byte is the last byte of the fixed header, which comes after the size byte for
    // glyphs.
    const size_t length = payload[at + header - 1];
    if (at + header + length > payload.size()) return std::nullopt;
    entry.Text.assign(reinterpret_cast<const char*>(payload.data()) + at + header, length);
    entries.push_back(std::move(entry));
    at += header + length;
  }
  return std::nullopt;  // no end mark
}

}  // namespace washi
