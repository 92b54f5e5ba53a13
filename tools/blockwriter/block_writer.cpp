/*
 * Assembles a scene block as a byte stream: instructions and records are appended to bytes_, and
 * each reference to a label appends a zeroed field and records a Fixup. A label is an index into
 * labels_, which Bind sets to the current length of the stream. Finish copies the stream and
 * patches each fixup with its label's offset, as a 24-bit big-endian value or as a glyph
 * reference. A label may be used before it is bound, but it must be bound before Finish.
 * SolidGlyph, GlyphRecordBytes and PictureRecordBytes build the records that Glyph and Picture
 * place in the stream.
 */
#include "tools/blockwriter/block_writer.h"

#include <algorithm>
#include <iterator>

#include "format/byte_order.h"

namespace washi {

namespace {

// An unknown opcode throws the same error as a shape mismatch, because the lookup gives null.
void RequireOperands(Opcode opcode, OperandShape shape) {
  const OpcodeInfo* info = FindOpcode(opcode);
  if (info == nullptr || info->Operands != shape) {
    throw BlockWriterError("opcode " + std::to_string(opcode) + " does not take operands of that shape");
  }
}

}  // namespace

GlyphSpec SolidGlyph(uint8_t advance, uint8_t widthPixels, uint8_t rows, uint8_t level, uint8_t breakFlags,
                     uint8_t verticalOffset) {
  GlyphSpec glyph;
  glyph.BreakFlags = breakFlags;
  glyph.Advance = advance;
  // Each byte holds two pixels, so the width is rounded up: a width of 5 gives 3 bytes per row,
  // and the last byte holds one pixel.
  glyph.BytesPerRow = static_cast<uint8_t>((widthPixels + 1) / 2);
  glyph.Rows = rows;
  glyph.VerticalOffset = verticalOffset;
  // The level is masked to 4 bits and copied into both nibbles: level 9 gives 0x99, and level 20
  // is masked to 4 and gives 0x44.
  const uint8_t pair = static_cast<uint8_t>((level & 15) | ((level & 15) << 4));
  // An odd width leaves the right half of each row's last byte without ink.
  const uint8_t last = (widthPixels % 2) ? static_cast<uint8_t>(level & 15) : pair;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < glyph.BytesPerRow; ++column) {
      // Only the last byte of each row takes `last`: a width of 3 at level 15 gives rows of 0xFF,
      // 0x0F, with ink only in the low (left) nibble of the second byte.
      glyph.Ink.push_back(column + 1 == glyph.BytesPerRow ? last : pair);
    }
  }
  return glyph;
}

std::vector<uint8_t> PictureRecordBytes(const PictureSpec& picture) {
  // The header starts zero-filled and each field is written at its fixed position; the run codes
  // follow it unchanged.
  std::vector<uint8_t> bytes(PictureHeaderBytes);
  WriteLe16(&bytes[PictureWidthField], static_cast<uint16_t>(picture.Width));
  WriteLe16(&bytes[PictureHeightField], static_cast<uint16_t>(picture.Height));
  for (int i = 0; i < PictureColourCount; ++i) {
    WriteLe16(&bytes[PicturePaletteField + 2 * i], picture.Palette[i]);
  }
  bytes.insert(bytes.end(), picture.Runs.begin(), picture.Runs.end());
  return bytes;
}

std::vector<uint8_t> GlyphRecordBytes(const GlyphSpec& glyph) {
  // The product is taken in size_t, so 255 bytes by 255 rows cannot overflow the 8-bit fields.
  const size_t inkBytes = static_cast<size_t>(glyph.BytesPerRow) * glyph.Rows;
  if (glyph.Ink.size() != inkBytes) {
    throw BlockWriterError("glyph ink holds " + std::to_string(glyph.Ink.size()) + " bytes, its size needs " +
                           std::to_string(inkBytes));
  }
  // The record starts with OpSkipGlyph, so it also stands as an instruction that DecodeInstruction
  // can step over.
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
  // A new label is unbound (-1), and its value is its index in labels_.
  labels_.push_back(-1);
  return static_cast<Label>(labels_.size() - 1);
}

void BlockWriter::Bind(Label label) {
  if (label < 0 || static_cast<size_t>(label) >= labels_.size()) throw BlockWriterError("unknown label");
  // A label cannot be bound a second time, because that would give its earlier uses a second
  // offset.
  if (labels_[label] >= 0) throw BlockWriterError("label bound twice");
  labels_[label] = Offset();
}

void BlockWriter::Byte(uint8_t value) { bytes_.push_back(value); }

void BlockWriter::Bytes(std::span<const uint8_t> values) { bytes_.insert(bytes_.end(), values.begin(), values.end()); }

void BlockWriter::Be16(uint16_t value) {
  uint8_t bytes[2];
  WriteBe16(bytes, value);
  Bytes(bytes);
}

void BlockWriter::Le16(uint16_t value) {
  uint8_t bytes[2];
  WriteLe16(bytes, value);
  Bytes(bytes);
}

void BlockWriter::Offset24(Label label) {
  // The fixup records where the field starts before its three zero bytes are written; Finish
  // overwrites those bytes.
  fixups_.push_back({Offset(), label, false});
  Bytes(std::vector<uint8_t>(OffsetBytes, 0));
}

void BlockWriter::Offset24(uint32_t offset) {
  if (offset > LargestOffset) {
    throw BlockWriterError("offset " + std::to_string(offset) + " does not fit 24 bits");
  }
  uint8_t bytes[OffsetBytes];
  WriteBe24(bytes, offset);
  Bytes(bytes);
}

void BlockWriter::Offset24At(uint32_t at, Label label) {
  // The whole three-byte field must lie inside the bytes already written; the check subtracts
  // rather than adding to `at`, so it cannot overflow.
  if (at > bytes_.size() || bytes_.size() - at < OffsetBytes) {
    throw BlockWriterError("no offset field at " + std::to_string(at) + " in the bytes written so far");
  }
  fixups_.push_back({at, label, false});
}

void BlockWriter::OpWithByte(Opcode opcode, uint8_t operand) {
  // The shape is checked before any byte is written, so a rejected opcode leaves the stream
  // unchanged.
  RequireOperands(opcode, OperandShape::Byte);
  Op(opcode);
  Byte(operand);
}

void BlockWriter::OpWithOffset(Opcode opcode, Label target) {
  RequireOperands(opcode, OperandShape::Offset);
  Op(opcode);
  Offset24(target);
}

BlockWriter::Label BlockWriter::Glyph(const GlyphSpec& glyph) {
  // The record is built and its ink size checked first, so a throw leaves no new label and no new
  // bytes; the label names the record's OpSkipGlyph byte.
  const std::vector<uint8_t> record = GlyphRecordBytes(glyph);
  const Label label = NewLabel();
  Bind(label);
  Bytes(record);
  return label;
}

void BlockWriter::GlyphRef(Label glyph) {
  // The glyphRef flag makes Finish write this field with WriteGlyphRef and check it against the
  // 23-bit limit rather than the 24-bit one.
  fixups_.push_back({Offset(), glyph, true});
  uint8_t bytes[GlyphRefBytes];
  WriteGlyphRef(bytes, 0);
  Bytes(bytes);
}

void BlockWriter::GlyphRef(uint32_t offset) {
  // A glyph reference has room for 23 bits of offset, one bit fewer than an Offset24 field.
  if (offset > LargestGlyphRefOffset) {
    throw BlockWriterError("glyph offset " + std::to_string(offset) + " does not fit 23 bits");
  }
  uint8_t bytes[GlyphRefBytes];
  WriteGlyphRef(bytes, offset);
  Bytes(bytes);
}

BlockWriter::Label BlockWriter::SkipData(std::span<const uint8_t> data) {
  static_assert(OperandsOf(OpSkipData) == OperandShape::SkipData);
  Op(OpSkipData);
  // The length counts from its own first byte, so it includes its three bytes.
  Offset24(static_cast<uint32_t>(data.size() + OffsetBytes));
  // The label is bound after the length field, so it names the data's first byte: if the opcode is
  // at offset 10, the length takes bytes 11–13 and the label is 14, and 5 data bytes give a length
  // of 8.
  const Label label = NewLabel();
  Bind(label);
  Bytes(data);
  return label;
}

// The label names the picture record's first byte, where ShowPicture's record operand points.
BlockWriter::Label BlockWriter::Picture(const PictureSpec& picture) { return SkipData(PictureRecordBytes(picture)); }

void BlockWriter::ShowPicture(Label record, uint16_t x, uint16_t y, uint8_t step, uint8_t layer) {
  static_assert(OperandsOf(OpPicture) == OperandShape::Picture);
  // This ties the order of the writes below to the format's operand positions, so a change in that
  // layout fails to compile.
  static_assert(PictureOperandX == OffsetBytes && PictureOperandY == PictureOperandX + 2 &&
                PictureOperandStep == PictureOperandY + 2 && PictureOperandLayer == PictureOperandStep + 1);
  Op(OpPicture);
  Offset24(record);
  Le16(x);
  Le16(y);
  Byte(step);
  Byte(layer);
}

void BlockWriter::Wait(uint16_t milliseconds) {
  static_assert(OperandsOf(OpWait) == OperandShape::Be16);
  Op(OpWait);
  // Wait's operand is big-endian, while ShowPicture's coordinates are little-endian.
  Be16(milliseconds);
}

void BlockWriter::RubyBase(std::span<const Label> glyphs) {
  static_assert(OperandsOf(OpRubyBase) == OperandShape::GlyphList);
  Op(OpRubyBase);
  // Each glyph becomes a GlyphRef fixup; the list has no count, and a reader ends it at the first
  // byte below FirstGlyphRefByte.
  for (Label glyph : glyphs) GlyphRef(glyph);
}

void BlockWriter::RubyText(std::span<const Label> glyphs) {
  static_assert(OperandsOf(OpRubyText) == OperandShape::GlyphList);
  Op(OpRubyText);
  for (Label glyph : glyphs) GlyphRef(glyph);
}

std::vector<uint8_t> BlockWriter::Finish() const {
  // Finish works on a copy and is const, so it can be called again after more bytes are written.
  std::vector<uint8_t> out = bytes_;
  for (const Fixup& fixup : fixups_) {
    // A negative, unknown or unbound label all give the same never-bound error.
    if (fixup.label < 0 || static_cast<size_t>(fixup.label) >= labels_.size() || labels_[fixup.label] < 0) {
      throw BlockWriterError("label used at offset " + std::to_string(fixup.at) + " is never bound");
    }
    const auto target = static_cast<uint32_t>(labels_[fixup.label]);
    // The glyph reference limit is checked first, so a glyph reference out of reach gets its own
    // message.
    if (fixup.glyphRef && target > LargestGlyphRefOffset) {
      throw BlockWriterError("glyph at offset " + std::to_string(target) + " lies beyond a GlyphRef's reach");
    }
    if (target > LargestOffset)
      throw BlockWriterError("offset " + std::to_string(target) + " does not fit 24 bits");
    if (fixup.glyphRef) {
      WriteGlyphRef(&out[fixup.at], target);
    } else {
      WriteBe24(&out[fixup.at], target);
    }
  }
  return out;
}

}  // namespace washi
