#pragma once

// One block's script between parsing and assembly: instructions close to the
// opcodes, but with characters instead of glyph records, label numbers
// instead of offsets, and line ends not yet decided. The stages after the
// parser refine it in place: the line breaker turns line ends into alignment
// steps, the page analysis numbers choices and memo glyphs, the assembler
// writes bytes.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "format/page.h"
#include "tools/compiler/scene_source.h"

namespace washi::scene {

enum class GlyphSize : uint8_t { Text, Ruby };

struct GlyphKey {
  char32_t Character = 0;
  GlyphSize Size = GlyphSize::Text;
  auto operator<=>(const GlyphKey&) const = default;
};

// The character that stands for an empty line on the page.
inline constexpr char32_t BlankLineCharacter = U'\u3000';

enum class InstructionKind : uint8_t {
  // Layout items.
  Glyph,  // Character at text size
  Space,
  Ruby,      // Base and Reading
  MemoList,  // Number: 0 page A, 1 page B; Group: the listed glyphs' group
  // Line ends.
  LineBreak,  // the end of a line of text; Number: its Alignment, or -1 for flowing text
  Align,      // an alignment step (Opcode)
  // Everything else.
  Opcode,       // an instruction without operands (Opcode)
  OpcodeByte,   // Opcode with the byte Number
  Wait,         // Number milliseconds, counted from this point
  SetGroup,     // Number
  PickGroup,    // the first group of a [pick] span of Count glyphs; Number set by the page analysis
  Choice,       // Label; Number (its place among the page's choices) set by the page analysis
  Bind,         // Label is defined here
  Jump,         // Label
  ClickTarget,  // Label
  Picture,      // PictureIndex at X, Y with Step on Layer
};

// A line the player lays out after an instruction: how far it moves the pen
// down (its tallest glyph's rows), how far below its top its glyphs reach
// (rows and vertical offsets), and where its first item came from.
struct PlacedLine {
  int Height = 0;
  int Extent = 0;
  SourcePosition Position;
};

struct Instruction {
  InstructionKind Kind = InstructionKind::Opcode;
  SourcePosition Position;
  uint8_t Opcode = 0;
  int Number = 0;
  int Count = 0;
  int Group = 0;
  char32_t Character = 0;
  std::u32string Base;
  std::u32string Reading;
  bool JoinsPrevious = false;  // a glyph that continues a Latin word
  int Label = -1;
  int PictureIndex = -1;
  int X = 0;
  int Y = 0;
  int Step = 0;
  int Layer = 0;
  std::vector<PlacedLine> Lines;  // set by the line breaker
};

struct PictureUse {
  std::string File;         // empty: the empty picture of [clear]
  SourcePosition Position;  // first use
};

struct Reference {
  int Number = 0;
  SourcePosition Position;
};

// How a run from the block's start leaves the block before any [stop]: by
// [block N] or by [resume]. Set by the page analysis.
struct StartExit {
  bool Resume = false;
  int Number = 0;  // [block N]
  SourcePosition Position;
};

struct BlockProgram {
  std::vector<Instruction> Code;
  std::vector<std::string> LabelNames;  // by label number
  std::vector<PictureUse> Pictures;     // by PictureIndex
  std::vector<Reference> Blocks;        // [block N]
  std::vector<Reference> Tracks;        // [play N] (N > 0) and [loop N]: files that must exist
  std::optional<StartExit> LeavesFromStart;
};

bool IsLayoutItem(InstructionKind kind);

// Lowers parsed statements into a program. Label names are resolved here:
// duplicate and missing labels are errors.
BlockProgram LowerStatements(const std::vector<Statement>& statements, std::vector<SourceError>& errors);

}  // namespace washi::scene
