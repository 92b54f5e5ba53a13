/*
 * ScriptReader's reads all go through Take, which checks the bytes against the loaded block's
 * length before returning them. Take moves ScriptPos past those bytes only when asked to. Every
 * failed check goes through Fail, which halts the scene at the instruction's position rather than
 * at ScriptPos.
 */
#include "engine/script_reader.h"

#include "engine/glyph_record.h"
#include "format/byte_order.h"
#include "format/opcodes.h"

namespace washi {

const uint8_t* ScriptReader::Take(uint32_t length, bool advance) {
  const Position at = engine_.ScriptPos;
  const uint32_t blockLength = engine_.Memory.BlockLength;
  // This form never computes at + length, so it cannot wrap. For example, with blockLength 100 and
  // at 98, a length of 3 exceeds the 2 bytes left and fails.
  if (at > blockLength || length > blockLength - at) {
    // A position at or past the buffer's end is reported as outside the buffer; a position inside
    // it has only run past the loaded file.
    Fail(at >= BlockBufferSize
             ? "the script position " + std::to_string(at) + " lies outside the block buffer"
             : "the script runs past the end of the block file's " + std::to_string(blockLength) + " bytes");
    return nullptr;
  }
  const uint8_t* bytes = SceneBytes(engine_.Memory, at, length);
  // Peek passes advance as false, so it leaves ScriptPos on the byte it read.
  if (bytes != nullptr && advance) engine_.ScriptPos = at + length;
  return bytes;
}

bool ScriptReader::Peek(uint8_t& value) {
  const uint8_t* bytes = Take(1, false);
  if (bytes == nullptr) return false;
  value = bytes[0];
  return true;
}

template <typename Value, typename Read>
bool ScriptReader::Field(uint32_t length, Read read, Value& value) {
  const uint8_t* bytes = Take(length, true);
  if (bytes == nullptr) return false;
  value = read(bytes);
  return true;
}

bool ScriptReader::Byte(uint8_t& value) {
  return Field(
      1, [](const uint8_t* bytes) { return bytes[0]; }, value);
}

bool ScriptReader::Be16(uint16_t& value) {
  return Field(2, ReadBe16, value);
}

bool ScriptReader::Le16(uint16_t& value) {
  return Field(2, ReadLe16, value);
}

bool ScriptReader::Be24(uint32_t& value) {
  return Field(3, ReadBe24, value);
}

bool ScriptReader::Offset(Position& position) {
  uint32_t offset = 0;
  if (!Be24(offset)) return false;
  // Offsets from the buffer's end on would name the memo store: refuse them.
  if (offset >= BlockBufferSize) {
    return Fail("offset " + std::to_string(offset) + " lies past the block buffer's " +
                std::to_string(BlockBufferSize) + " bytes");
  }
  position = BlockBase + offset;
  return true;
}

bool ScriptReader::GlyphRefAfter(uint8_t first, Position& glyph) {
  const uint8_t* rest = Take(GlyphRefBytes - 1, true);
  if (rest == nullptr) return false;
  // The caller has already consumed the first byte, so the reference is rebuilt from that byte and
  // the two bytes taken here.
  const uint8_t glyphRef[GlyphRefBytes] = {first, rest[0], rest[1]};
  const uint32_t offset = ReadGlyphRef(glyphRef);
  if (offset >= BlockBufferSize || !GlyphRecordFits(engine_.Memory, BlockBase + offset)) {
    return Fail("the glyph record at offset " + std::to_string(offset) + " reaches past the block buffer");
  }
  glyph = BlockBase + offset;
  return true;
}

bool ScriptReader::NextIsGlyphRef(bool& isGlyphRef) {
  uint8_t next = 0;
  if (!Peek(next)) return false;
  isGlyphRef = next >= FirstGlyphRefByte;
  return true;
}

bool ScriptReader::Fail(const std::string& what) {
  StopOnBadSceneData(engine_, instruction_, what);
  return false;
}

}  // namespace washi
