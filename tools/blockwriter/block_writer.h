#pragma once

// Assembles scene blocks: scripts with their operands encoded, glyph and
// picture records placed in the instruction stream, and labels resolved to
// offsets when the block is finished. Tests build their fixtures with it so
// that a fixture reads as what it means; the scene compiler emits with it.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "format/opcodes.h"
#include "format/picture_record.h"

namespace washi {

class BlockWriterError : public std::runtime_error {
 public:
  explicit BlockWriterError(const std::string& what) : std::runtime_error(what) {}
};

// A glyph record's content (everything but the leading opcode byte 17).
struct GlyphSpec {
  uint8_t BreakFlags = 0;  // bit 1: may not end a line; bit 0: may not start one
  uint8_t Advance = 0;     // advance width in pixels
  uint8_t BytesPerRow = 0; // each ink byte covers two pixels
  uint8_t Rows = 0;
  uint8_t VerticalOffset = 0;  // doubled: first row drawn (v >> 1) rows below the line
  std::vector<uint8_t> Ink;    // BytesPerRow * Rows bytes, low nibble = left pixel
};

// A glyph whose every pixel has ink `level` (0..15): handy for fixtures.
GlyphSpec SolidGlyph(uint8_t advance, uint8_t widthPixels, uint8_t rows, uint8_t level = 15,
                     uint8_t breakFlags = 0, uint8_t verticalOffset = 0);

// A picture record's content. Runs are the encoded run codes; use
// EncodePictureRuns (format/picture_record.h) to make them from colour indices.
struct PictureSpec {
  int16_t Width = 0;
  int16_t Height = 0;
  uint16_t Palette[PictureColourCount] = {};
  std::vector<uint8_t> Runs;
};

// The whole record: width, height, palette (little-endian), then the runs.
std::vector<uint8_t> PictureRecordBytes(const PictureSpec& picture);
std::vector<uint8_t> GlyphRecordBytes(const GlyphSpec& glyph);  // starts with 17

class BlockWriter {
 public:
  using Label = int;

  Label NewLabel();
  void Bind(Label label);  // the label names the next byte written
  uint32_t Offset() const { return static_cast<uint32_t>(bytes_.size()); }

  void Byte(uint8_t value);
  void Bytes(std::span<const uint8_t> values);
  void Be16(uint16_t value);
  void Le16(uint16_t value);
  void Offset24(Label label);  // three-byte big-endian offset, resolved at Finish
  void Offset24(uint32_t offset);
  // Fills the three bytes already written at `at` with the label's offset
  // when the block is finished: for offsets inside data such as the legend.
  void Offset24At(uint32_t at, Label label);

  // Instructions without operands: Op(OpStop), Op(OpAlignLeft), ... Also the
  // bare opcode of an instruction whose operands follow by other calls.
  void Op(Opcode opcode) { Byte(opcode); }
  // Instructions with a one-byte operand or an offset. Throw BlockWriterError
  // for an opcode whose operands, by the format's table, are of another shape.
  void OpWithByte(Opcode opcode, uint8_t operand);
  void OpWithOffset(Opcode opcode, Label target);

  // A glyph record standing in the instruction stream (an OpSkipGlyph).
  // Returns the label of its first byte, which GlyphRef names.
  Label Glyph(const GlyphSpec& glyph);
  // A GlyphRef instruction (or list item) naming a glyph record.
  void GlyphRef(Label glyph);
  void GlyphRef(uint32_t offset);

  // An OpSkipData carrying `data`; returns the label of the data's first byte.
  Label SkipData(std::span<const uint8_t> data);
  // A picture record carried by an OpSkipData; returns the record's label.
  Label Picture(const PictureSpec& picture);

  void ShowPicture(Label record, uint16_t x, uint16_t y, uint8_t step, uint8_t layer);
  void LayerLimit(uint8_t value) { OpWithByte(OpLayerLimit, value); }
  void Wait(uint16_t milliseconds);
  // OpLabel: a choice whose glyphs lead to target.
  void Choice(Label target) { OpWithOffset(OpLabel, target); }
  void Jump(Label target) { OpWithOffset(OpJump, target); }
  void SetGroup(uint8_t group) { OpWithByte(OpSetGroup, group); }
  void PlayTrack(uint8_t track) { OpWithByte(OpPlayTrack, track); }
  void LoopTrack(uint8_t track) { OpWithByte(OpLoopTrack, track); }
  void ClickTarget(Label target) { OpWithOffset(OpClickTarget, target); }
  void ChangeBlock(uint8_t block) { OpWithByte(OpChangeBlock, block); }
  void RubyBase(std::span<const Label> glyphs);
  void RubyText(std::span<const Label> glyphs);

  // Resolves every label. Throws BlockWriterError for a label used but never
  // bound, or an offset that does not fit its field.
  std::vector<uint8_t> Finish() const;

 private:
  struct Fixup {
    uint32_t at;
    Label label;
    bool glyphRef;
  };
  std::vector<uint8_t> bytes_;
  std::vector<int64_t> labels_;  // -1 while unbound
  std::vector<Fixup> fixups_;
};

}  // namespace washi
