#pragma once

// The script's instruction set: every opcode with its name and the shape of
// the operands that follow it, and how offsets and GlyphRefs are encoded. The
// interpreter, the block writer and the disassembler all read this one table,
// so an instruction cannot take one shape in the player and another in the
// tools.

#include <array>
#include <cstddef>
#include <cstdint>

#include "format/byte_order.h"
#include "format/glyph_record.h"

namespace washi {

// Opcode values of the script. Bytes 128..255 standing where an opcode is
// expected begin a GlyphRef instruction; every other value below 128 that is
// not listed here is invalid.
enum Opcode : uint8_t {
  OpHalt = 2,
  OpAlignLeft = 13,
  OpAlignJustify = 14,
  OpSkipData = 16,
  OpSkipGlyph = 17,
  OpPicture = 24,
  OpLayerLimit = 29,
  OpSpace = 32,
  OpStop = 35,
  OpWait = 36,
  OpLabel = 37,
  OpJump = 40,
  OpSetGroup = 41,
  OpPlayTrack = 42,
  OpResetTimer = 43,
  OpLoopTrack = 44,
  OpClickTarget = 45,
  OpAlignCentre = 67,
  OpAlignRight = 68,
  OpRubyBase = 70,
  OpNop = 71,
  OpModeTimed = 72,
  OpModeStill = 73,
  OpModeMemo = 74,
  OpModeNormal = 75,
  OpChangeBlock = 78,
  OpResumeBlock = 79,
  OpSaveMemos = 80,
  OpRubyText = 81,
  OpMemoPageA = 83,
  OpMemoPageB = 84,
};

// The byte the player tests for ahead of every fetch and never executes.
inline constexpr uint8_t NeverExecutedOpcode = 3;
inline constexpr uint8_t FirstGlyphRefByte = 128;

// What follows an opcode.
enum class OperandShape : uint8_t {
  None,
  Byte,         // one unsigned byte
  Be16,         // two bytes, big-endian
  Offset,       // an offset (OffsetBytes)
  Picture,      // an offset, x and y (little-endian 16-bit), fade step, layer
  GlyphList,    // GlyphRefs up to the first byte below 128, which is not consumed
  SkipData,     // a length (OffsetBytes) that counts its own bytes, then data
  GlyphRecord,  // the rest of a glyph record: its header (format/glyph_record.h), then its ink
};

struct OpcodeInfo {
  Opcode Value;
  const char* Name;
  OperandShape Operands;
};

inline constexpr OpcodeInfo Opcodes[] = {
    {OpHalt, "OpHalt", OperandShape::None},
    {OpAlignLeft, "OpAlignLeft", OperandShape::None},
    {OpAlignJustify, "OpAlignJustify", OperandShape::None},
    {OpSkipData, "OpSkipData", OperandShape::SkipData},
    {OpSkipGlyph, "OpSkipGlyph", OperandShape::GlyphRecord},
    {OpPicture, "OpPicture", OperandShape::Picture},
    {OpLayerLimit, "OpLayerLimit", OperandShape::Byte},
    {OpSpace, "OpSpace", OperandShape::None},
    {OpStop, "OpStop", OperandShape::None},
    {OpWait, "OpWait", OperandShape::Be16},
    {OpLabel, "OpLabel", OperandShape::Offset},
    {OpJump, "OpJump", OperandShape::Offset},
    {OpSetGroup, "OpSetGroup", OperandShape::Byte},
    {OpPlayTrack, "OpPlayTrack", OperandShape::Byte},
    {OpResetTimer, "OpResetTimer", OperandShape::None},
    {OpLoopTrack, "OpLoopTrack", OperandShape::Byte},
    {OpClickTarget, "OpClickTarget", OperandShape::Offset},
    {OpAlignCentre, "OpAlignCentre", OperandShape::None},
    {OpAlignRight, "OpAlignRight", OperandShape::None},
    {OpRubyBase, "OpRubyBase", OperandShape::GlyphList},
    {OpNop, "OpNop", OperandShape::None},
    {OpModeTimed, "OpModeTimed", OperandShape::None},
    {OpModeStill, "OpModeStill", OperandShape::None},
    {OpModeMemo, "OpModeMemo", OperandShape::None},
    {OpModeNormal, "OpModeNormal", OperandShape::None},
    {OpChangeBlock, "OpChangeBlock", OperandShape::Byte},
    {OpResumeBlock, "OpResumeBlock", OperandShape::None},
    {OpSaveMemos, "OpSaveMemos", OperandShape::None},
    {OpRubyText, "OpRubyText", OperandShape::GlyphList},
    {OpMemoPageA, "OpMemoPageA", OperandShape::None},
    {OpMemoPageB, "OpMemoPageB", OperandShape::None},
};

namespace detail {

// Where each opcode value stands in Opcodes; -1 for the values that are no
// instruction. Built once at compile time so that a lookup costs one load.
constexpr std::array<int8_t, FirstGlyphRefByte> IndexOpcodes() {
  std::array<int8_t, FirstGlyphRefByte> index{};
  index.fill(-1);
  for (size_t i = 0; i < std::size(Opcodes); ++i) index[Opcodes[i].Value] = static_cast<int8_t>(i);
  return index;
}
inline constexpr std::array<int8_t, FirstGlyphRefByte> OpcodeIndex = IndexOpcodes();

constexpr bool OpcodesAreDistinctAndBelowGlyphRefs() {
  for (size_t i = 0; i < std::size(Opcodes); ++i) {
    if (Opcodes[i].Value >= FirstGlyphRefByte || Opcodes[i].Value == NeverExecutedOpcode) return false;
    for (size_t j = 0; j < i; ++j) {
      if (Opcodes[i].Value == Opcodes[j].Value) return false;
    }
  }
  return true;
}
static_assert(OpcodesAreDistinctAndBelowGlyphRefs());

}  // namespace detail

// The table's entry for `value`; nullptr for a GlyphRef's first byte and for
// every invalid opcode.
constexpr const OpcodeInfo* FindOpcode(uint8_t value) {
  if (value >= FirstGlyphRefByte) return nullptr;
  const int8_t index = detail::OpcodeIndex[value];
  return index < 0 ? nullptr : &Opcodes[index];
}

constexpr OperandShape OperandsOf(Opcode opcode) {
  return FindOpcode(opcode)->Operands;
}

// How many opcodes take operands of `shape`.
constexpr int OpcodeCount(OperandShape shape) {
  int count = 0;
  for (const OpcodeInfo& info : Opcodes) count += info.Operands == shape ? 1 : 0;
  return count;
}

// --- Operand encodings ---------------------------------------------------------

// An offset is three bytes, big-endian, counted from the block's first byte.
inline constexpr uint32_t OffsetBytes = 3;
inline constexpr uint32_t LargestOffset = 0xFFFFFF;

// A GlyphRef is three bytes: the first (128..255) carries the top 7 bits of a
// 23-bit offset, then come the middle and the low byte.
inline constexpr uint32_t GlyphRefBytes = 3;
inline constexpr uint32_t LargestGlyphRefOffset = 0x7FFFFF;

constexpr uint32_t ReadOffset(const uint8_t* bytes) {
  return ReadBe24(bytes);
}

constexpr uint32_t ReadGlyphRef(const uint8_t* bytes) {
  return ReadBe24(bytes) & LargestGlyphRefOffset;
}

// `offset` must not exceed LargestGlyphRefOffset.
constexpr void WriteGlyphRef(uint8_t* at, uint32_t offset) {
  WriteBe24(at, offset);
  at[0] |= FirstGlyphRefByte;
}

// OpPicture's operands, by their place after the opcode.
inline constexpr uint32_t PictureOperandRecord = 0;  // offset of the PictureRecord
inline constexpr uint32_t PictureOperandX = 3;       // little-endian 16-bit
inline constexpr uint32_t PictureOperandY = 5;       // little-endian 16-bit
inline constexpr uint32_t PictureOperandStep = 7;
inline constexpr uint32_t PictureOperandLayer = 8;
inline constexpr uint32_t PictureOperandBytes = 9;

// How many operand bytes a shape takes before any part whose length the
// operands themselves give (a glyph list's items, skipped data, glyph ink).
constexpr uint32_t FixedOperandBytes(OperandShape shape) {
  switch (shape) {
    case OperandShape::None:
    case OperandShape::GlyphList:
      return 0;
    case OperandShape::Byte:
      return 1;
    case OperandShape::Be16:
      return 2;
    case OperandShape::Offset:
    case OperandShape::SkipData:
      return OffsetBytes;
    case OperandShape::Picture:
      return PictureOperandBytes;
    case OperandShape::GlyphRecord:
      return GlyphRecordHeaderBytes - 1;  // the record's opcode byte is the instruction's
  }
  return 0;
}

}  // namespace washi
