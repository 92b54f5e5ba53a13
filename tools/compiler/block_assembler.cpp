/*
 * Turns one compiled block program and its glyph and picture assets into the byte layout the
 * player loads. Assembler walks the program twice: first to collect every glyph it uses, then to
 * emit the script. Labels for program labels, pictures and glyphs are made before any bytes exist,
 * so the legend at the front can name offsets that the writer fills in once it finishes the block.
 * An Assembler is used once, through AssembleBlock.
 */
#include "tools/compiler/block_assembler.h"

#include "format/block_legend.h"
#include "format/limits.h"
#include "format/utf8.h"

namespace washi::scene {

namespace {

// Tells whether the script cannot fall through past this instruction: a jump, a halt, a resume or
// a change of block leaves it, so no closing halt is needed after one.
bool EndsRun(const Instruction& instruction) {
  switch (instruction.Kind) {
    case InstructionKind::Jump:
      return true;
    case InstructionKind::Opcode:
      return instruction.Opcode == OpHalt || instruction.Opcode == OpResumeBlock;
    case InstructionKind::OpcodeByte:
      return instruction.Opcode == OpChangeBlock;
    default:
      return false;
  }
}

class Assembler {
 public:
  Assembler(const BlockProgram& program, const BlockAssets& assets) : program_(program), assets_(assets) {}

  // The order is fixed: glyphs are collected before the legend so that it lists them all, and
  // picture labels exist before the legend so that it can point at records written after it.
  std::vector<uint8_t> Run(std::vector<SourceError>& errors) {
    CollectGlyphs();
    for (size_t i = 0; i < program_.LabelNames.size(); ++i) labels_.push_back(writer_.NewLabel());
    for (size_t i = 0; i < assets_.Pictures.size(); ++i) pictures_.push_back(writer_.NewLabel());
    WriteLegend();
    for (size_t i = 0; i < assets_.Pictures.size(); ++i) {
      writer_.Op(OpSkipData);
      const std::vector<uint8_t> record = PictureRecordBytes(assets_.Pictures[i]);
      // The skip length is the record plus three bytes, the width of the 24-bit field: a 100-byte
      // record gets a skip of 103.
      writer_.Offset24(static_cast<uint32_t>(record.size() + 3));
      // Bound after the skip field, so the picture's label marks the record itself, not the step
      // over it.
      writer_.Bind(pictures_[i]);
      writer_.Bytes(record);
    }
    // Glyph records follow first-use order, so the same program always gives the same bytes.
    for (const GlyphKey& key : glyphOrder_) {
      writer_.Bind(glyphLabels_.at(key));
      writer_.Bytes(GlyphRecordBytes(assets_.Glyphs.at(key)));
    }
    WriteScript();
    std::vector<uint8_t> bytes = writer_.Finish();
    if (bytes.size() > BlockBufferSize) {
      size_t pictureBytes = 0;
      for (const PictureSpec& picture : assets_.Pictures) pictureBytes += PictureRecordBytes(picture).size();
      errors.push_back({{1, 1},
                        "this block is " + std::to_string(bytes.size()) +
                            " bytes, over the player's limit of " + std::to_string(BlockBufferSize) +
                            " (its pictures take " + std::to_string(pictureBytes) +
                            "); move some pages to another block"});
    }
    return bytes;
  }

 private:
  void Use(GlyphKey key) {
    // Only the first use of a key is recorded; its -1 is replaced by a real label in WriteLegend.
    // A character used both in text and in a reading makes two keys.
    if (glyphLabels_.emplace(key, -1).second) glyphOrder_.push_back(key);
  }

  void CollectGlyphs() {
    for (const Instruction& instruction : program_.Code) {
      if (instruction.Kind == InstructionKind::Glyph) Use({instruction.Character, GlyphSize::Text});
      // A reading's characters are collected at ruby size and its base at text size, as Write
      // later references them.
      if (instruction.Kind == InstructionKind::Ruby) {
        for (char32_t c : instruction.Reading) Use({c, GlyphSize::Ruby});
        for (char32_t c : instruction.Base) Use({c, GlyphSize::Text});
      }
    }
  }

  void WriteLegend() {
    std::vector<LegendEntry> entries;
    std::vector<BlockWriter::Label> targets;
    // The glyph records are written after the legend; their labels are made
    // now so that the legend can name them.
    for (const GlyphKey& key : glyphOrder_) {
      const BlockWriter::Label label = writer_.NewLabel();
      glyphLabels_[key] = label;
      const int size = key.Size == GlyphSize::Text ? assets_.TextPixelSize : assets_.RubyPixelSize;
      entries.push_back({LegendGlyph, 0, static_cast<uint8_t>(size), EncodeUtf8(key.Character)});
      targets.push_back(label);
    }
    for (size_t i = 0; i < labels_.size(); ++i) {
      entries.push_back({LegendLabel, 0, 0, program_.LabelNames[i]});
      targets.push_back(labels_[i]);
    }
    for (size_t i = 0; i < pictures_.size(); ++i) {
      const std::string& file = program_.Pictures[i].File;
      entries.push_back({LegendPicture, 0, 0, file.empty() ? "(empty picture)" : file});
      targets.push_back(pictures_[i]);
    }
    // The offsets are the labels', filled in when the block is finished.
    std::vector<size_t> offsetFields;
    // offsetFields[i] is where entry i's offset sits in the payload, matching targets[i], since
    // entries and targets are pushed side by side.
    const std::vector<uint8_t> payload = EncodeBlockLegend(entries, &offsetFields);
    writer_.SkipData(payload);
    // The code takes the payload as ending at the writer's current offset, so this is where its
    // first byte lies.
    const uint32_t payloadStart = writer_.Offset() - static_cast<uint32_t>(payload.size());
    for (size_t i = 0; i < targets.size(); ++i) {
      writer_.Offset24At(payloadStart + static_cast<uint32_t>(offsetFields[i]), targets[i]);
    }
  }

  void RefGlyph(GlyphKey key) { writer_.GlyphRef(glyphLabels_.at(key)); }

  BlockWriter::Label LabelOf(const Instruction& instruction) const {
    return labels_[static_cast<size_t>(instruction.Label)];
  }

  void WriteScript() {
    const std::vector<Instruction>& code = program_.Code;
    // At the end of the block the last page stays on screen: a final [stop]
    // would only lead to an empty page, so it becomes the halt.
    const bool endsWithStop =
        !code.empty() && code.back().Kind == InstructionKind::Opcode && code.back().Opcode == OpStop;
    // For code [glyph, stop] only the glyph is written here; the halt is added below.
    const size_t count = endsWithStop ? code.size() - 1 : code.size();
    for (size_t i = 0; i < count; ++i) {
      Write(code[i]);
      // A glyph list runs on over every GlyphRef that follows it, so a glyph
      // right after a ruby group needs a separating step.
      if (code[i].Kind == InstructionKind::Ruby && i + 1 < code.size() &&
          code[i + 1].Kind == InstructionKind::Glyph) {
        writer_.Op(OpNop);
      }
    }
    // An empty program still gets a halt, so the block always has a script step to run.
    if (endsWithStop || code.empty() || !EndsRun(code.back())) writer_.Op(OpHalt);
  }

  void Write(const Instruction& instruction) {
    switch (instruction.Kind) {
      case InstructionKind::Glyph:
        RefGlyph({instruction.Character, GlyphSize::Text});
        return;
      case InstructionKind::Space:
        writer_.Op(OpSpace);
        return;
      case InstructionKind::Ruby: {
        // The reading first: the layout draws whatever the lists hold when it
        // places the line, and the base item may be placed at once.
        writer_.Op(OpRubyText);
        for (char32_t c : instruction.Reading) RefGlyph({c, GlyphSize::Ruby});
        writer_.Op(OpRubyBase);
        for (char32_t c : instruction.Base) RefGlyph({c, GlyphSize::Text});
        return;
      }
      case InstructionKind::MemoList:
        // The group is set only around the memo step and reset to 0, so the glyphs after it carry
        // no group.
        writer_.SetGroup(static_cast<uint8_t>(instruction.Group));
        writer_.Op(instruction.Number == 0 ? OpMemoPageA : OpMemoPageB);
        writer_.SetGroup(0);
        return;
      case InstructionKind::LineBreak:
        // Emits nothing: a line break produces no bytes of its own.
        return;  // resolved by the line breaker
      case InstructionKind::Align:
      case InstructionKind::Opcode:
        writer_.Op(static_cast<Opcode>(instruction.Opcode));
        return;
      case InstructionKind::OpcodeByte:
        // Number is narrowed to one byte; only its low eight bits are written.
        writer_.OpWithByte(static_cast<Opcode>(instruction.Opcode), static_cast<uint8_t>(instruction.Number));
        return;
      case InstructionKind::Wait:
        // A wait counts from when its page is shown, not from the last track.
        writer_.Op(OpResetTimer);
        writer_.Wait(static_cast<uint16_t>(instruction.Number));
        return;
      case InstructionKind::SetGroup:
      case InstructionKind::PickGroup:
        // Both kinds write the same step: the group number narrowed to one byte.
        writer_.SetGroup(static_cast<uint8_t>(instruction.Number));
        return;
      case InstructionKind::Choice:
        // The label step adds one to the group before it records the choice.
        writer_.SetGroup(static_cast<uint8_t>(instruction.Number - 1));
        writer_.Choice(LabelOf(instruction));
        return;
      case InstructionKind::Bind:
        writer_.Bind(LabelOf(instruction));
        return;
      case InstructionKind::Jump:
        writer_.Jump(LabelOf(instruction));
        return;
      case InstructionKind::ClickTarget:
        writer_.ClickTarget(LabelOf(instruction));
        return;
      case InstructionKind::Picture:
        // Coordinates, step and layer are narrowed to the sizes the picture step holds.
        writer_.ShowPicture(pictures_[static_cast<size_t>(instruction.PictureIndex)],
                            static_cast<uint16_t>(instruction.X), static_cast<uint16_t>(instruction.Y),
                            static_cast<uint8_t>(instruction.Step), static_cast<uint8_t>(instruction.Layer));
        return;
    }
  }

  const BlockProgram& program_;
  const BlockAssets& assets_;
  BlockWriter writer_;
  std::vector<BlockWriter::Label> labels_;
  std::vector<BlockWriter::Label> pictures_;
  std::vector<GlyphKey> glyphOrder_;
  std::map<GlyphKey, BlockWriter::Label> glyphLabels_;
};

}  // namespace

std::vector<uint8_t> AssembleBlock(const BlockProgram& program, const BlockAssets& assets,
                                   std::vector<SourceError>& errors) {
  // A fresh Assembler per call, so no labels or writer bytes carry over from one block to the
  // next.
  return Assembler(program, assets).Run(errors);
}

}  // namespace washi::scene
