#pragma once

// Reads one instruction's bytes at ScriptPos, advancing it byte by byte.
//
// Every script byte is taken through SceneBytes and must also lie within the
// block file now loaded: past its end the buffer still holds an older block's
// leftovers, which are no script. Offsets and glyph records named by operands
// must lie inside the block buffer. A read that breaks one of these rules
// stops the scene (StopOnBadSceneData, naming the instruction) and returns
// false; the caller then leaves the instruction without acting on it.

#include <cstdint>
#include <string>

#include "engine/engine.h"

namespace washi {

class ScriptReader {
 public:
  // `instruction` is the position of the opcode being executed.
  ScriptReader(Engine& engine, Position instruction) : engine_(engine), instruction_(instruction) {}

  bool Peek(uint8_t& value);
  bool Byte(uint8_t& value);
  bool Be16(uint16_t& value);
  bool Le16(uint16_t& value);
  bool Be24(uint32_t& value);
  // A three-byte offset from BlockBase naming a place in the block buffer.
  bool Offset(Position& position);
  // The rest of a GlyphRef whose first byte (128..255) has been read; the
  // glyph record it names must lie whole inside the block buffer.
  bool GlyphRefAfter(uint8_t first, Position& glyph);
  // Whether the next byte starts a GlyphRef (a list item); not consumed.
  bool NextIsGlyphRef(bool& isGlyphRef);

  // Stops the scene with `what` about this instruction; always false.
  bool Fail(const std::string& what);

  Position Instruction() const { return instruction_; }

 private:
  const uint8_t* Take(uint32_t length, bool advance);
  // Takes `length` bytes and reads them with `read`; false, leaving `value`
  // alone, when they do not lie within the block.
  template <typename Value, typename Read>
  bool Field(uint32_t length, Read read, Value& value);

  Engine& engine_;
  Position instruction_;
};

}  // namespace washi
