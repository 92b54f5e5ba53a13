#include "tools/blockwriter/block_writer.h"

#include <algorithm>
#include <iterator>

namespace washi {

namespace {

constexpr uint32_t kMaxOffset24 = 0xFFFFFF;
constexpr uint32_t kMaxGlyphOffset = 0x7FFFFF;

}  // namespace

GlyphSpec SolidGlyph(uint8_t advance, uint8_t widthPixels, uint8_t rows, uint8_t level, uint8_t breakFlags,
                     uint8_t verticalOffset) {
  GlyphSpec glyph;
  glyph.BreakFlags = breakFlags;
  glyph.Advance = advance;
  glyph.BytesPerRow = static_cast<uint8_t>((widthPixels + 1) / 2);
  glyph.Rows = rows;
  glyph.VerticalOffset = verticalOffset;
  const uint8_t pair = static_cast<uint8_t>((level & 15) | ((level & 15) << 4));
  // An odd width leaves the right half of each row's last byte without ink.
  const uint8_t last = (widthPixels % 2) ? static_cast<uint8_t>(level & 15) : pair;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < glyph.BytesPerRow; ++column) {
      glyph.Ink.push_back(column + 1 == glyph.BytesPerRow ? last : pair);
    }
  }
  return glyph;
}

std::vector<uint8_t> EncodePictureRuns(std::span<const uint8_t> indices) {
  std::vector<uint8_t> codes;
  size_t i = 0;
  while (i < indices.size()) {
    const uint8_t colour = indices[i] & 63;
    size_t length = 1;
    const size_t limit = colour == 0 ? 256 : 4;
    while (i + length < indices.size() && length < limit && (indices[i + length] & 63) == colour) ++length;
    if (colour == 0) {
      codes.push_back(0);
      codes.push_back(static_cast<uint8_t>(length - 1));
    } else {
      codes.push_back(static_cast<uint8_t>(((length - 1) << 6) | colour));
    }
    i += length;
  }
  return codes;
}

std::vector<uint8_t> PictureRecordBytes(const PictureSpec& picture) {
  std::vector<uint8_t> bytes;
  auto le16 = [&bytes](uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
  };
  le16(static_cast<uint16_t>(picture.Width));
  le16(static_cast<uint16_t>(picture.Height));
  for (uint16_t word : picture.Palette) le16(word);
  bytes.insert(bytes.end(), picture.Runs.begin(), picture.Runs.end());
  return bytes;
}

std::vector<uint8_t> GlyphRecordBytes(const GlyphSpec& glyph) {
  const size_t inkBytes = static_cast<size_t>(glyph.BytesPerRow) * glyph.Rows;
  if (glyph.Ink.size() != inkBytes) {
    throw BlockWriterError("glyph ink holds " + std::to_string(glyph.Ink.size()) + " bytes, its size needs " +
                           std::to_string(inkBytes));
  }
  const uint8_t header[] = {OpSkipGlyph,       glyph.BreakFlags, glyph.Advance,
                            glyph.BytesPerRow, glyph.Rows,       glyph.VerticalOffset};
  // Sized once and filled in place. Growing a six-byte vector by the ink
  // makes GCC 12 at -O3 see an out-of-bounds copy in its own vector code.
  std::vector<uint8_t> bytes(std::size(header) + inkBytes);
  const auto ink = std::copy(std::begin(header), std::end(header), bytes.begin());
  std::copy(glyph.Ink.begin(), glyph.Ink.end(), ink);
  return bytes;
}

BlockWriter::Label BlockWriter::NewLabel() {
  labels_.push_back(-1);
  return static_cast<Label>(labels_.size() - 1);
}

void BlockWriter::Bind(Label label) {
  if (label < 0 || static_cast<size_t>(label) >= labels_.size()) throw BlockWriterError("unknown label");
  if (labels_[label] >= 0) throw BlockWriterError("label bound twice");
  labels_[label] = Offset();
}

void BlockWriter::Byte(uint8_t value) { bytes_.push_back(value); }

void BlockWriter::Bytes(std::span<const uint8_t> values) { bytes_.insert(bytes_.end(), values.begin(), values.end()); }

void BlockWriter::Be16(uint16_t value) {
  Byte(static_cast<uint8_t>(value >> 8));
  Byte(static_cast<uint8_t>(value & 0xFF));
}

void BlockWriter::Le16(uint16_t value) {
  Byte(static_cast<uint8_t>(value & 0xFF));
  Byte(static_cast<uint8_t>(value >> 8));
}

void BlockWriter::Offset24(Label label) {
  fixups_.push_back({Offset(), label, false});
  Bytes(std::vector<uint8_t>(3, 0));
}

void BlockWriter::Offset24(uint32_t offset) {
  if (offset > kMaxOffset24) throw BlockWriterError("offset " + std::to_string(offset) + " does not fit 24 bits");
  Byte(static_cast<uint8_t>(offset >> 16));
  Byte(static_cast<uint8_t>((offset >> 8) & 0xFF));
  Byte(static_cast<uint8_t>(offset & 0xFF));
}

BlockWriter::Label BlockWriter::Glyph(const GlyphSpec& glyph) {
  const std::vector<uint8_t> record = GlyphRecordBytes(glyph);
  const Label label = NewLabel();
  Bind(label);
  Bytes(record);
  return label;
}

void BlockWriter::GlyphRef(Label glyph) {
  fixups_.push_back({Offset(), glyph, true});
  Bytes(std::vector<uint8_t>{0x80, 0, 0});
}

void BlockWriter::GlyphRef(uint32_t offset) {
  if (offset > kMaxGlyphOffset) throw BlockWriterError("glyph offset " + std::to_string(offset) + " does not fit 23 bits");
  Byte(static_cast<uint8_t>(0x80 | (offset >> 16)));
  Byte(static_cast<uint8_t>((offset >> 8) & 0xFF));
  Byte(static_cast<uint8_t>(offset & 0xFF));
}

BlockWriter::Label BlockWriter::SkipData(std::span<const uint8_t> data) {
  Op(OpSkipData);
  // The length counts from its own first byte, so it includes its three bytes.
  Offset24(static_cast<uint32_t>(data.size() + 3));
  const Label label = NewLabel();
  Bind(label);
  Bytes(data);
  return label;
}

BlockWriter::Label BlockWriter::Picture(const PictureSpec& picture) { return SkipData(PictureRecordBytes(picture)); }

void BlockWriter::ShowPicture(Label record, uint16_t x, uint16_t y, uint8_t step, uint8_t layer) {
  Op(OpPicture);
  Offset24(record);
  Le16(x);
  Le16(y);
  Byte(step);
  Byte(layer);
}

void BlockWriter::LayerLimit(uint8_t value) {
  Op(OpLayerLimit);
  Byte(value);
}

void BlockWriter::Wait(uint16_t milliseconds) {
  Op(OpWait);
  Be16(milliseconds);
}

void BlockWriter::Choice(Label target) {
  Op(OpLabel);
  Offset24(target);
}

void BlockWriter::Jump(Label target) {
  Op(OpJump);
  Offset24(target);
}

void BlockWriter::SetGroup(uint8_t group) {
  Op(OpSetGroup);
  Byte(group);
}

void BlockWriter::PlayTrack(uint8_t track) {
  Op(OpPlayTrack);
  Byte(track);
}

void BlockWriter::LoopTrack(uint8_t track) {
  Op(OpLoopTrack);
  Byte(track);
}

void BlockWriter::ClickTarget(Label target) {
  Op(OpClickTarget);
  Offset24(target);
}

void BlockWriter::ChangeBlock(uint8_t block) {
  Op(OpChangeBlock);
  Byte(block);
}

void BlockWriter::RubyBase(std::span<const Label> glyphs) {
  Op(OpRubyBase);
  for (Label glyph : glyphs) GlyphRef(glyph);
}

void BlockWriter::RubyText(std::span<const Label> glyphs) {
  Op(OpRubyText);
  for (Label glyph : glyphs) GlyphRef(glyph);
}

std::vector<uint8_t> BlockWriter::Finish() const {
  std::vector<uint8_t> out = bytes_;
  for (const Fixup& fixup : fixups_) {
    if (fixup.label < 0 || static_cast<size_t>(fixup.label) >= labels_.size() || labels_[fixup.label] < 0) {
      throw BlockWriterError("label used at offset " + std::to_string(fixup.at) + " is never bound");
    }
    const auto target = static_cast<uint32_t>(labels_[fixup.label]);
    if (fixup.glyphRef && target > kMaxGlyphOffset) {
      throw BlockWriterError("glyph at offset " + std::to_string(target) + " lies beyond a GlyphRef's reach");
    }
    if (target > kMaxOffset24) throw BlockWriterError("offset " + std::to_string(target) + " does not fit 24 bits");
    out[fixup.at] = static_cast<uint8_t>((fixup.glyphRef ? 0x80 : 0) | (target >> 16));
    out[fixup.at + 1] = static_cast<uint8_t>((target >> 8) & 0xFF);
    out[fixup.at + 2] = static_cast<uint8_t>(target & 0xFF);
  }
  return out;
}

}  // namespace washi
