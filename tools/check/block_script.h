#pragma once

// A block's instructions read without running them: where each one ends and
// where it leads. The checker runs every page with the engine; this tells it
// which instructions those runs passed over (no instruction branches, so a
// run from a known place to its stop covers a known stretch), and what a
// block refers to for the quick check that plays nothing.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/block_legend.h"

namespace washi::check {

struct Instruction {
  uint32_t At = 0;
  uint32_t Length = 0;  // 0: the instruction does not fit the block
  uint8_t Opcode = 0;
  bool Valid = false;          // a known opcode or a GlyphRef
  uint32_t Target = 0;         // OpLabel, OpJump, OpClickTarget: offset; OpChangeBlock: block
  uint32_t PictureRecord = 0;  // OpPicture
};

// The instruction at `at`, or nothing when `at` lies past the block.
std::optional<Instruction> DecodeInstruction(std::span<const uint8_t> block, uint32_t at);

// The legend of a compiled block (its first OpSkipData), or nothing.
std::vector<LegendEntry> ReadLegend(std::span<const uint8_t> block);

// Where a run starts and what it cannot learn from the script: the block
// OpResumeBlock enters and the memo counts OpMemoPageA and B list.
struct RunStart {
  uint16_t Block = 0;
  uint32_t At = 0;
  uint16_t SavedBlock = 0;
  uint32_t MemoCountA = 0;
  uint32_t MemoCountB = 0;
  uint32_t MemoIndex = 0;
};

// What one run made: layout items and glyph runs, counted whole (the
// engine's own counters wrap at the tables' size).
struct RunCounts {
  uint32_t Items = 0;
  uint32_t GlyphRuns = 0;
};

// Which instruction starts each block's runs have passed over, by block.
class Coverage {
 public:
  // Marks the instructions a run passes over on its way to its stop:
  // straight on, through jumps, into the block an OpChangeBlock enters and,
  // for OpResumeBlock, into the saved block. `blocks` gives each block's
  // bytes (a block missing there ends the run).
  RunCounts CoverRun(const std::map<uint16_t, std::vector<uint8_t>>& blocks, const RunStart& start);
  bool Covered(uint16_t block, uint32_t at) const;
  bool Entered(uint16_t block) const { return covered_.count(block) != 0; }
  // Whether a run has passed an OpResumeBlock.
  bool ResumeMet() const { return resumeMet_; }

 private:
  std::map<uint16_t, std::vector<bool>> covered_;
  bool resumeMet_ = false;
};

// The blocks the game can enter, read from the scripts alone: block 0, and
// every block an OpChangeBlock anywhere in an enterable block names. An
// OpResumeBlock enters only blocks entered before, so it adds none.
std::vector<uint16_t> BlocksNamedFrom(const std::map<uint16_t, std::vector<uint8_t>>& blocks);

}  // namespace washi::check
