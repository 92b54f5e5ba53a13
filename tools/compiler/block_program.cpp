/*
 * Lowers one block's parsed statements into a BlockProgram through a Lowering object built for a
 * single run. Labels are numbered in a first pass over all statements. Statements are then lowered
 * one source line at a time, so a line's alignment is known before its items are emitted. Lowering
 * keeps running state across lines: the open span, blank lines waiting for the next text on the
 * page, whether the line and page hold items, whether the last glyph was a word character, and the
 * current mode. Labels and page-ending commands reset the page state. Errors are appended to the
 * caller's list, and lowering carries on past them.
 */
#include "tools/compiler/block_program.h"

#include <map>
#include <optional>
#include <set>

#include "format/opcodes.h"
#include "tools/compiler/line_break_rules.h"

namespace washi::scene {

// True only for the four kinds the header lists as layout items: glyphs, spaces, ruby and memo
// listings.
bool IsLayoutItem(InstructionKind kind) {
  return kind == InstructionKind::Glyph || kind == InstructionKind::Space || kind == InstructionKind::Ruby ||
         kind == InstructionKind::MemoList;
}

namespace {

// Gives the tag name used in span error messages; the empty string is reached only for a value
// outside the enumerators.
std::string SpanName(SpanKind kind) {
  switch (kind) {
    case SpanKind::Choice:
      return "choice";
    case SpanKind::Group:
      return "group";
    case SpanKind::Pick:
      return "pick";
    case SpanKind::Delete:
      return "delete";
    case SpanKind::PageA:
      return "page-a";
    case SpanKind::PageB:
      return "page-b";
  }
  return "";
}

// A value outside the four enumerators falls back to OpModeNormal.
uint8_t ModeOpcode(ModeName mode) {
  switch (mode) {
    case ModeName::Normal:
      return OpModeNormal;
    case ModeName::Still:
      return OpModeStill;
    case ModeName::Memo:
      return OpModeMemo;
    case ModeName::Timed:
      return OpModeTimed;
  }
  return OpModeNormal;
}

// Built by LowerStatements for one Run; the error vector is held by reference, so it must outlive
// the object.
class Lowering {
 public:
  Lowering(std::vector<SourceError>& errors) : errors_(errors) {}

  // Labels are defined before anything is emitted, so a jump, choice or click target may name a
  // label defined later in the block.
  BlockProgram Run(const std::vector<Statement>& statements) {
    DefineLabels(statements);
    size_t index = 0;
    while (index < statements.size()) {
      // One source line at a time: its alignment command may stand anywhere on it.
      size_t end = index;
      // Collects the half-open range [index, end) of statements sharing the first one's line
      // number; statements must arrive grouped by line, because a line number that reappears later
      // forms a separate group.
      while (end < statements.size() && statements[end].Position.Line == statements[index].Position.Line)
        ++end;
      LowerLine(statements, index, end);
      index = end;
    }
    // Closes a span still open after the last statement, which also emits its SetGroup 0;
    // CloseSpan does nothing when no span is open.
    CloseSpan({});
    return std::move(program_);
  }

 private:
  // The span being written: its kind, the Code index of its opener, the group it set, and the
  // glyphs it has covered. The opener is kept as an index because Code may reallocate as more is
  // emitted.
  struct OpenSpan {
    SpanKind kind;
    size_t instruction;  // the instruction that opened it
    int group;
    int glyphs;
  };

  void Fail(SourcePosition position, std::string message) {
    errors_.push_back({position, std::move(message)});
  }

  // The returned reference is valid only until the next Emit, because push_back may reallocate
  // Code.
  Instruction& Emit(InstructionKind kind, SourcePosition position) {
    Instruction instruction;
    instruction.Kind = kind;
    instruction.Position = position;
    program_.Code.push_back(std::move(instruction));
    return program_.Code.back();
  }

  void EmitOpcode(uint8_t opcode, SourcePosition position) {
    Emit(InstructionKind::Opcode, position).Opcode = opcode;
  }

  void DefineLabels(const std::vector<Statement>& statements) {
    for (const Statement& statement : statements) {
      if (statement.Kind != StatementKind::Label) continue;
      auto [it, added] = labels_.try_emplace(statement.Label, static_cast<int>(program_.LabelNames.size()));
      if (added) {
        program_.LabelNames.push_back(statement.Label);
        labelLines_.push_back(statement.Position.Line);
      } else {
        Fail(statement.Position, "label *" + statement.Label + " is already defined on line " +
                                     std::to_string(labelLines_[static_cast<size_t>(it->second)]));
        duplicateLines_.insert(statement.Position.Line);
      }
    }
  }

  // An unknown name is reported at the command's position and yields nullopt; each caller then
  // skips the instruction that would carry the label.
  std::optional<int> FindLabel(const Command& command, SourcePosition position) {
    const auto it = labels_.find(command.Label);
    if (it == labels_.end()) {
      Fail(position,
           "[" + command.Name + "] names the label *" + command.Label + ", which this block does not define");
      return std::nullopt;
    }
    return it->second;
  }

  // The first pass finds the line's alignment and whether it holds text. The second lowers the
  // statements with lineAlignment_ already set, so a LineBreak gets the alignment even when the
  // align command follows the text.
  void LowerLine(const std::vector<Statement>& statements, size_t begin, size_t end) {
    // The line's alignment, and whether it holds text at all.
    std::optional<Alignment> alignment;
    std::optional<SourcePosition> alignmentAt;
    std::string alignmentName;
    bool hasText = false;
    for (size_t i = begin; i < end; ++i) {
      const Statement& statement = statements[i];
      // Only a LineEnd or a memo listing marks the line as holding text; characters are not looked
      // at here.
      if (statement.Kind == StatementKind::LineEnd) hasText = true;
      if (statement.Kind == StatementKind::Command && statement.Cmd.Kind == CommandKind::MemoList)
        hasText = true;
      if (statement.Kind != StatementKind::Command || statement.Cmd.Kind != CommandKind::Align) continue;
      // Repeating the same alignment is accepted, and only a different one is an error; in either
      // case the last one on the line wins.
      if (alignment && *alignment != statement.Cmd.Align) {
        Fail(statement.Position,
             "a line can have only one alignment; [" + statement.Cmd.Name + "] contradicts the one before");
      }
      alignment = statement.Cmd.Align;
      alignmentAt = statement.Position;
      alignmentName = statement.Cmd.Name;
    }
    if (alignment && !hasText) {
      Fail(*alignmentAt,
           "[" + alignmentName +
               "] aligns the line it stands on, and this line has no text; put it on the line of text");
    }
    // -1 means no alignment was given. EndLine copies this value into each LineBreak's Number,
    // where -1 stands for flowing text.
    lineAlignment_ = alignment ? static_cast<int>(*alignment) : -1;
    // Reset for each line, so leading ASCII spaces are dropped until something is emitted on this
    // line.
    lineHasItems_ = false;
    for (size_t i = begin; i < end; ++i) LowerStatement(statements[i]);
  }

  // Blank lines count only between two things on the same page: they are
  // made when the next statement of the page comes, and dropped at its end.
  void FlushBlankLines() {
    // Blank lines before the page's first text are discarded rather than emitted.
    if (pageHasText_) {
      for (const SourcePosition& blank : pendingBlankLines_) {
        // Each blank line becomes a BlankLineCharacter glyph plus a left-aligned LineBreak, so the
        // line breaker sees a line with one item.
        Emit(InstructionKind::Glyph, blank).Character = BlankLineCharacter;
        Emit(InstructionKind::LineBreak, blank).Number = static_cast<int>(Alignment::Left);
      }
    }
    pendingBlankLines_.clear();
  }

  // Every layout item calls this before it is emitted; that is what later lets blank lines count
  // and lets EndLine emit a break.
  void BeforeText() {
    pageHasText_ = true;
    lineHasItems_ = true;
  }

  // The page (as far as blank lines care) starts afresh.
  void NewPage() {
    // Pending blank lines are discarded here, which is how blank lines just before a [stop], jump
    // or label disappear.
    pendingBlankLines_.clear();
    pageHasText_ = false;
  }

  // A source line of only commands gets no LineBreak. The word chain is cut so that the next
  // line's first glyph never joins this line's last.
  void EndLine(SourcePosition position) {
    if (lineHasItems_) Emit(InstructionKind::LineBreak, position).Number = lineAlignment_;
    lineHasItems_ = false;
    lastWasWordGlyph_ = false;
  }

  // Counts only while a span is open; CloseSpan uses the total for a [pick] opener's Count and for
  // the group range check.
  void CountSpanGlyphs(int glyphs) {
    if (span_) span_->glyphs += glyphs;
  }

  // LowerStatement skips FlushBlankLines for these statements, so pending blank lines are dropped
  // by the NewPage that follows instead of being emitted.
  static bool EndsPage(const Statement& statement) {
    if (statement.Kind == StatementKind::Label) return true;
    if (statement.Kind != StatementKind::Command) return false;
    switch (statement.Cmd.Kind) {
      case CommandKind::Stop:
      case CommandKind::Halt:
      case CommandKind::Jump:
      case CommandKind::ChangeBlock:
      case CommandKind::ResumeBlock:
        return true;
      default:
        return false;
    }
  }

  void LowerStatement(const Statement& statement) {
    const SourcePosition position = statement.Position;
    if (statement.Kind != StatementKind::BlankLine && !EndsPage(statement)) FlushBlankLines();
    switch (statement.Kind) {
      case StatementKind::Character: {
        BeforeText();
        Instruction& glyph = Emit(InstructionKind::Glyph, position);
        glyph.Character = statement.Character;
        // Only a word character that directly follows another word character joins it; spaces,
        // ruby and line ends reset the chain. Example: for "ab", a gets false and b gets true.
        const bool word = IsWordCharacter(statement.Character);
        glyph.JoinsPrevious = word && lastWasWordGlyph_;
        lastWasWordGlyph_ = word;
        CountSpanGlyphs(1);
        return;
      }
      case StatementKind::Space:
        // ASCII spaces before the first text of a line only indent the
        // source; [space] (marked by its character) always counts.
        if (!lineHasItems_ && statement.Character == 0) return;
        BeforeText();
        Emit(InstructionKind::Space, position);
        lastWasWordGlyph_ = false;
        return;
      case StatementKind::Ruby: {
        BeforeText();
        // Adds base length plus reading length to the span's count, even when the ruby is merged
        // below. Example: one base character with a two-character reading adds 3.
        CountSpanGlyphs(static_cast<int>(statement.Base.size() + statement.Reading.size()));
        // Ruby written glyph by glyph over a compound (東《とう》京《きょう》)
        // becomes one group: the player can show only one ruby group a line.
        if (!program_.Code.empty() && program_.Code.back().Kind == InstructionKind::Ruby) {
          Instruction& previous = program_.Code.back();
          // Merges only when the last instruction emitted is a ruby and both the combined base and
          // the combined reading fit RubyCapacity; otherwise a new ruby group starts.
          if (previous.Base.size() + statement.Base.size() <= static_cast<size_t>(RubyCapacity) &&
              previous.Reading.size() + statement.Reading.size() <= static_cast<size_t>(RubyCapacity)) {
            previous.Base += statement.Base;
            previous.Reading += statement.Reading;
            return;
          }
        }
        Instruction& ruby = Emit(InstructionKind::Ruby, position);
        ruby.Base = statement.Base;
        ruby.Reading = statement.Reading;
        lastWasWordGlyph_ = false;
        return;
      }
      case StatementKind::LineEnd:
        // A span never outlives its source line; closing it first puts its SetGroup 0 before the
        // LineBreak.
        CloseSpan(position);
        EndLine(position);
        return;
      case StatementKind::BlankLine:
        // A blank line is only queued; whether it is emitted depends on what follows on the same
        // page.
        CloseSpan(position);
        pendingBlankLines_.push_back(position);
        return;
      case StatementKind::Label:
        CloseSpan(position);
        // A second definition is reported; only the first marks a place.
        if (!duplicateLines_.count(position.Line)) {
          // at cannot miss here, since DefineLabels added every label name in the block.
          Emit(InstructionKind::Bind, position).Label = labels_.at(statement.Label);
        }
        NewPage();
        return;
      case StatementKind::Command:
        LowerCommand(statement.Cmd, position);
        return;
    }
  }

  // Ends the text line here, before an instruction that ends the page or
  // leaves it: items still pending would otherwise never be laid out.
  void BreakBefore(SourcePosition position) {
    CloseSpan(position);
    EndLine(position);
  }

  // Commands that do not end the page are emitted in place without ending the text line, so a
  // wait, mode or picture can sit between glyphs of one line.
  void LowerCommand(const Command& command, SourcePosition position) {
    switch (command.Kind) {
      case CommandKind::Stop:
        BreakBefore(position);
        EmitOpcode(OpStop, position);
        NewPage();
        return;
      case CommandKind::Halt:
        BreakBefore(position);
        EmitOpcode(OpHalt, position);
        NewPage();
        return;
      case CommandKind::Wait:
        Emit(InstructionKind::Wait, position).Number = command.Number;
        return;
      case CommandKind::ResetTimer:
        EmitOpcode(OpResetTimer, position);
        return;
      case CommandKind::Mode:
        // Checked in source order: the click target must come earlier in the block. One whose
        // label failed to resolve still counts, because clickTargetSeen_ is set regardless.
        if (command.Mode == ModeName::Timed && !clickTargetSeen_) {
          Fail(position,
               "[mode timed] needs a [click-target label] earlier in this block: a click on a timed page "
               "goes there");
        }
        // Tracked so that leaving the block by [block N] or [resume] while in timed mode can be
        // reported.
        mode_ = command.Mode;
        EmitOpcode(ModeOpcode(command.Mode), position);
        return;
      case CommandKind::Align:
      case CommandKind::Space:
        return;  // handled with the line
      case CommandKind::Jump:
        // With an unknown label nothing is emitted: no line break, no jump and no new page.
        if (const auto label = FindLabel(command, position)) {
          BreakBefore(position);
          Emit(InstructionKind::Jump, position).Label = *label;
          NewPage();
        }
        return;
      case CommandKind::ClickTarget:
        if (const auto label = FindLabel(command, position))
          Emit(InstructionKind::ClickTarget, position).Label = *label;
        // Set even when the label did not resolve, so a later [mode timed] is not also reported.
        clickTargetSeen_ = true;
        return;
      case CommandKind::SpanStart:
        OpenSpanAt(command, position);
        return;
      case CommandKind::SpanEnd:
        if (!span_) {
          // Closing nothing is no harm to the page, but it shows the span
          // the author meant ended earlier than they thought.
          Fail(position, "[" + command.Name + "] closes nothing: no [" + SpanName(command.Span) +
                             "] is open here (a span ends at its closing tag, at the next span, at [stop] or "
                             "at the end of its line)");
          return;
        }
        // A closing tag of another kind is reported, and the open span stays open.
        if (span_->kind != command.Span) {
          Fail(position, "[" + command.Name + "] cannot close the open [" + SpanName(span_->kind) + "]");
          return;
        }
        CloseSpan(position);
        return;
      case CommandKind::MemoList: {
        // A memo listing closes any span, counts as text and, below, ends its line at once.
        CloseSpan(position);
        BeforeText();
        Instruction& list = Emit(InstructionKind::MemoList, position);
        list.Number = command.Number;
        // An explicit MemoGroup wins; otherwise Number 0 (page A) uses MemoPageALitGroup and any
        // other number uses MemoPageBLitGroup.
        list.Group = command.MemoGroup >= 0 ? command.MemoGroup
                                            : (command.Number == 0 ? MemoPageALitGroup : MemoPageBLitGroup);
        // The listing ends its line: how wide it is depends on the reader.
        EndLine(position);
        return;
      }
      case CommandKind::SaveMemos:
        EmitOpcode(OpSaveMemos, position);
        return;
      case CommandKind::Picture:
      case CommandKind::ClearLayer: {
        Instruction& picture = Emit(InstructionKind::Picture, position);
        // [clear] passes the empty file name, so all clears in the block share one picture entry.
        picture.PictureIndex =
            PictureIndex(command.Kind == CommandKind::Picture ? command.File : "", position);
        picture.X = command.X;
        picture.Y = command.Y;
        picture.Step = command.Step;
        picture.Layer = command.Layer;
        return;
      }
      case CommandKind::LayerLimit:
        EmitByte(OpLayerLimit, command.Number, position);
        return;
      case CommandKind::PlayTrack:
        // Track 0 is played but not recorded as a file that must exist, while every [loop] track
        // is recorded.
        if (command.Number != 0) program_.Tracks.push_back({command.Number, position});
        EmitByte(OpPlayTrack, command.Number, position);
        return;
      case CommandKind::LoopTrack:
        program_.Tracks.push_back({command.Number, position});
        EmitByte(OpLoopTrack, command.Number, position);
        return;
      case CommandKind::ChangeBlock:
      case CommandKind::ResumeBlock:
        // The error is reported but lowering continues, so later errors in the block are still
        // found.
        if (mode_ == ModeName::Timed) {
          Fail(position, "[" + command.Name +
                             "] in timed mode: the click target belongs to this block; change the mode "
                             "before leaving it");
        }
        BreakBefore(position);
        if (command.Kind == CommandKind::ChangeBlock) {
          // Only [block N] records a block reference; [resume] names no block.
          program_.Blocks.push_back({command.Number, position});
          EmitByte(OpChangeBlock, command.Number, position);
        } else {
          EmitOpcode(OpResumeBlock, position);
        }
        NewPage();
        return;
      case CommandKind::Nop:
        EmitOpcode(OpNop, position);
        return;
    }
  }

  void EmitByte(uint8_t opcode, int value, SourcePosition position) {
    Instruction& instruction = Emit(InstructionKind::OpcodeByte, position);
    instruction.Opcode = opcode;
    instruction.Number = value;
  }

  // A linear search keeps pictures in first-use order with their first position. Example: a.png,
  // b.png, a.png gives indexes 0, 1 and 0.
  int PictureIndex(const std::string& file, SourcePosition position) {
    for (size_t i = 0; i < program_.Pictures.size(); ++i) {
      if (program_.Pictures[i].File == file) return static_cast<int>(i);
    }
    program_.Pictures.push_back({file, position});
    return static_cast<int>(program_.Pictures.size() - 1);
  }

  // Spans do not nest: a new span start closes the open one, still running CloseSpan's pick count
  // and group check on it.
  void OpenSpanAt(const Command& command, SourcePosition position) {
    // The new span sets its own group, so the old one needs no reset.
    CloseSpan(position, /*resetGroup=*/false);
    int group = 0;
    switch (command.Span) {
      case SpanKind::Choice: {
        const auto label = FindLabel(command, position);
        // An unknown label opens no span and emits nothing.
        if (!label) return;
        Emit(InstructionKind::Choice, position).Label = *label;
        break;
      }
      case SpanKind::Group:
        group = command.Number;
        Emit(InstructionKind::SetGroup, position).Number = group;
        break;
      case SpanKind::Pick:
        // The opener's Count is filled in at close; the header gives its Number to the page
        // analysis.
        group = FirstMemoStoreGroup;
        Emit(InstructionKind::PickGroup, position);
        break;
      case SpanKind::Delete:
        group = MemoDeleteGroup;
        Emit(InstructionKind::SetGroup, position).Number = group;
        break;
      case SpanKind::PageA:
        group = command.Lit ? MemoPageALitGroup : MemoPageAGroup;
        Emit(InstructionKind::SetGroup, position).Number = group;
        break;
      case SpanKind::PageB:
        group = command.Lit ? MemoPageBLitGroup : MemoPageBGroup;
        Emit(InstructionKind::SetGroup, position).Number = group;
        break;
    }
    // The opener is the instruction just emitted, and the glyph count starts at zero.
    span_ = OpenSpan{command.Span, program_.Code.size() - 1, group, 0};
  }

  // A pick opener gets its glyph count, and a numbered group is range-checked. Unless resetGroup
  // is false, a SetGroup 0 returns later text to group 0.
  void CloseSpan(SourcePosition position, bool resetGroup = true) {
    if (!span_) return;
    Instruction& opener = program_.Code[span_->instruction];
    if (span_->kind == SpanKind::Pick) opener.Count = span_->glyphs;
    // From group 17 on every glyph takes a number of its own; past 255 the
    // numbers would wrap into the choice and memo-editing groups.
    if (span_->kind == SpanKind::Group && span_->group >= FirstMemoStoreGroup &&
        span_->group + span_->glyphs - 1 > 255) {
      Fail(opener.Position, "this [group " + std::to_string(span_->group) + "] holds " +
                                std::to_string(span_->glyphs) + " glyphs; their numbers would pass 255");
    }
    span_.reset();
    if (resetGroup) Emit(InstructionKind::SetGroup, position).Number = 0;
  }

  std::vector<SourceError>& errors_;
  BlockProgram program_;
  // Label name to label number, complete before the first statement is lowered.
  std::map<std::string, int> labels_;
  // Definition line for each label number, quoted in duplicate-label messages.
  std::vector<int> labelLines_;
  std::set<int> duplicateLines_;  // lines that define a label a second time
  std::optional<OpenSpan> span_;
  std::vector<SourcePosition> pendingBlankLines_;
  bool pageHasText_ = false;
  bool lineHasItems_ = false;
  bool lastWasWordGlyph_ = false;
  bool clickTargetSeen_ = false;
  int lineAlignment_ = -1;
  ModeName mode_ = ModeName::Normal;
};

}  // namespace

// The program is returned even when errors were appended, so the caller must check the error list.
BlockProgram LowerStatements(const std::vector<Statement>& statements, std::vector<SourceError>& errors) {
  return Lowering(errors).Run(statements);
}

}  // namespace washi::scene
