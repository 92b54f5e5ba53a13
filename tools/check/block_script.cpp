/*
 * Reads a block's instructions without running them. DecodeInstruction uses the opcode table to
 * find one instruction's length and operands, and the other functions walk a block with it.
 * ReadLegend decodes the first instruction and parses the legend from the data of its OpSkipData.
 * Coverage::CoverRun follows one run through jumps and block changes, marking each instruction
 * start it reaches and counting items and glyph runs, until a stop, a bad instruction or a missing
 * block. BlocksNamedFrom starts at block 0 and scans every instruction of each block it reaches
 * for the targets of OpChangeBlock.
 */
#include "tools/check/block_script.h"

#include <set>

#include "format/byte_order.h"
#include "format/limits.h"
#include "format/opcodes.h"

namespace washi::check {

std::optional<Instruction> DecodeInstruction(std::span<const uint8_t> block, uint32_t at) {
  // An offset past the end gives nothing, and callers end their walk there.
  if (at >= block.size()) return std::nullopt;
  const uint32_t size = static_cast<uint32_t>(block.size());
  Instruction instruction;
  instruction.At = at;
  instruction.Opcode = block[at];
  // Since at < size, size - at cannot underflow, and the test never adds to `at`.
  auto fits = [&](uint32_t length) { return length <= size - at; };
  // Any byte from FirstGlyphRefByte up starts a glyph reference, which counts as valid even when
  // it is cut off (Length 0).
  if (instruction.Opcode >= FirstGlyphRefByte) {
    instruction.Valid = true;
    instruction.Length = fits(GlyphRefBytes) ? GlyphRefBytes : 0;
    return instruction;
  }
  const OpcodeInfo* info = FindOpcode(instruction.Opcode);
  if (info == nullptr) {
    // An unknown opcode is invalid but has Length 1, so a linear scan can step past it.
    instruction.Length = 1;
    return instruction;
  }
  instruction.Valid = true;
  const uint32_t fixed = 1 + FixedOperandBytes(info->Operands);
  // When the fixed operands are cut off, the instruction is valid but keeps Length 0.
  if (!fits(fixed)) return instruction;
  const uint8_t* operands = block.data() + at + 1;
  uint32_t length = fixed;
  switch (info->Operands) {
    case OperandShape::Offset:
      instruction.Target = ReadOffset(operands);
      break;
    case OperandShape::Byte:
      instruction.Target = operands[0];
      break;
    case OperandShape::Picture:
      instruction.PictureRecord = ReadOffset(operands + PictureOperandRecord);
      break;
    case OperandShape::SkipData: {
      const uint32_t skip = ReadOffset(operands);
      // The skip length counts its own three bytes, so a smaller value is malformed and leaves
      // Length 0; a skip of 8 gives a length of 9: the opcode, 3 length bytes and 5 data bytes.
      if (skip < OffsetBytes) return instruction;
      length = 1 + skip;
      break;
    }
    case OperandShape::GlyphRecord:
      // The ink adds BytesPerRow times Rows bytes, and the product is taken in 32 bits.
      length += uint32_t{operands[GlyphBytesPerRowByte - 1]} * operands[GlyphRowsByte - 1];
      break;
    case OperandShape::GlyphList:
      while (fits(length + GlyphRefBytes) && block[at + length] >= FirstGlyphRefByte) length += GlyphRefBytes;
      // A reference byte with too little room after it means a cut-off list, so Length stays 0.
      if (fits(length + 1) && block[at + length] >= FirstGlyphRefByte) return instruction;
      break;
    case OperandShape::None:
    case OperandShape::Be16:
      break;
  }
  // Length stays 0 when the computed end lies past the block.
  if (fits(length)) instruction.Length = length;
  return instruction;
}

std::vector<LegendEntry> ReadLegend(std::span<const uint8_t> block) {
  const std::optional<Instruction> first = DecodeInstruction(block, 0);
  // A legend is read only when the block starts with a complete OpSkipData.
  if (!first || first->Opcode != OpSkipData || first->Length == 0) return {};
  // The data starts after the opcode and the three-byte length, so Length minus this is the data's
  // size.
  const uint32_t payload = 1 + OffsetBytes;
  std::optional<std::vector<LegendEntry>> legend =
      ReadBlockLegend(block.subspan(payload, first->Length - payload));
  return legend ? std::move(*legend) : std::vector<LegendEntry>{};
}

RunCounts Coverage::CoverRun(const std::map<uint16_t, std::vector<uint8_t>>& blocks, const RunStart& start) {
  RunCounts counts;
  uint16_t block = start.Block;
  uint32_t at = start.At;
  // Far more than a page's instructions: a script that jumps in a circle
  // without a stop is stopped by the engine, and here by this.
  for (uint32_t steps = 0; steps < (1u << 18); ++steps) {
    const auto found = blocks.find(block);
    if (found == blocks.end()) break;
    const std::vector<uint8_t>& bytes = found->second;
    std::vector<bool>& covered = covered_[block];
    // The marks are reset when a block is first entered or its size changes.
    if (covered.size() != bytes.size()) covered.assign(bytes.size(), false);
    const std::optional<Instruction> instruction = DecodeInstruction(bytes, at);
    if (!instruction) break;
    // The start is marked before the validity check, so an invalid opcode that a run reaches also
    // counts as covered.
    covered[at] = true;
    if (!instruction->Valid || instruction->Length == 0) break;
    // This is the number of references after a list opcode: (Length − 1) / GlyphRefBytes.
    const uint32_t listed = instruction->Length > 1 ? (instruction->Length - 1) / GlyphRefBytes : 0;
    // A lone glyph reference counts as one item and one glyph run.
    if (instruction->Opcode >= FirstGlyphRefByte) {
      ++counts.Items;
      ++counts.GlyphRuns;
      at += instruction->Length;
      continue;
    }
    switch (instruction->Opcode) {
      case OpHalt:
      case OpStop:
        return counts;
      case OpJump:
        // A jump's target is an offset in the same block.
        at = instruction->Target;
        continue;
      case OpChangeBlock:
        block = static_cast<uint16_t>(instruction->Target);
        at = 0;
        continue;
      case OpResumeBlock:
        resumeMet_ = true;
        // OpResumeBlock goes to the start of the saved block given by the caller and sets
        // resumeMet_.
        block = start.SavedBlock;
        at = 0;
        continue;
      case OpSpace:
        ++counts.Items;
        break;
      case OpRubyBase:
        ++counts.Items;
        counts.GlyphRuns += listed;
        break;
      case OpRubyText:
        counts.GlyphRuns += listed;
        break;
      case OpMemoPageA:
      case OpMemoPageB: {
        const bool pageA = instruction->Opcode == OpMemoPageA;
        const uint32_t memos = pageA ? start.MemoCountA : start.MemoCountB;
        // A memo page adds its memos, plus one more item on the page that MemoIndex falls on (page
        // A when MemoIndex is below MemoSlotsPerPage): MemoIndex 0 on page A with 3 memos gives 4
        // items and 3 glyph runs.
        counts.Items += memos + ((start.MemoIndex < MemoSlotsPerPage) == pageA ? 1 : 0);
        counts.GlyphRuns += memos;
        break;
      }
      default:
        break;
    }
    at += instruction->Length;
  }
  // When the step limit runs out, the counts made so far are returned.
  return counts;
}

bool Coverage::Covered(uint16_t block, uint32_t at) const {
  const auto found = covered_.find(block);
  // A block never entered, or an offset past its end, counts as not covered.
  return found != covered_.end() && at < found->second.size() && found->second[at];
}

std::vector<uint16_t> BlocksNamedFrom(const std::map<uint16_t, std::vector<uint8_t>>& blocks) {
  // `entered` is also the visited set: insert's result keeps each block from being queued twice.
  std::set<uint16_t> entered{0};
  std::vector<uint16_t> queue{0};
  while (!queue.empty()) {
    const uint16_t block = queue.back();
    queue.pop_back();
    const auto found = blocks.find(block);
    // A block that is named but missing stays in the result but is not scanned.
    if (found == blocks.end()) continue;
    const std::vector<uint8_t>& bytes = found->second;
    for (uint32_t at = 0; at < bytes.size();) {
      const std::optional<Instruction> instruction = DecodeInstruction(bytes, at);
      // The scan stops at a cut-off instruction, but steps over invalid opcodes, which have Length
      // 1.
      if (!instruction || instruction->Length == 0) break;
      if (instruction->Valid && instruction->Opcode == OpChangeBlock &&
          entered.insert(static_cast<uint16_t>(instruction->Target)).second) {
        queue.push_back(static_cast<uint16_t>(instruction->Target));
      }
      at += instruction->Length;
    }
  }
  // The result is in ascending block order, as std::set keeps it.
  return {entered.begin(), entered.end()};
}

}  // namespace washi::check
