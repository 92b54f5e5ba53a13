#pragma once

#include <cstdint>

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

}  // namespace washi
