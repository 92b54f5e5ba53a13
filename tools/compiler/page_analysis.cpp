/*
 * Numbers each page's choices and pick groups, and checks the page's limits, by following the
 * instructions from every place a run can start. PageWalker first maps each label to the index of
 * its Bind. Run then gathers the entry points and walks each one through jumps until a stop, halt
 * or block change. Along the way it counts items, glyphs and choices and tracks the pen's vertical
 * position. Numbers go straight into program.Code, and assigned_ remembers them so that an
 * instruction reached from two entries must agree. Errors are collected in a set and appended
 * once, at the end of Run.
 */
#include "tools/compiler/page_analysis.h"

#include <set>
#include <string>
#include <utility>

#include "format/limits.h"
#include "format/opcodes.h"
#include "format/page.h"

namespace washi::scene {

namespace {

// A memo listing makes an item for each of its page's memos and one for the caret's marker.
constexpr int MemoListGlyphs = MemoSlotsPerPage;
constexpr int MemoListItems = MemoListGlyphs + 1;
// The glyph-run count wraps, so the run that fills the list blanks the page.
constexpr int PageGlyphLimit = GlyphRunCapacity - 1;

class PageWalker {
 public:
  PageWalker(BlockProgram& program, std::vector<SourceError>& errors)
      : program_(program),
        errors_(errors),
        code_(program.Code),
        assigned_(code_.size(), -1),
        visitedIn_(code_.size(), 0) {
    // A label with no Bind keeps code_.size(), so a jump or entry that leads there runs off the
    // end and simply ends its walk.
    bindAt_.assign(program.LabelNames.size(), code_.size());
    for (size_t i = 0; i < code_.size(); ++i) {
      if (code_[i].Kind == InstructionKind::Bind) bindAt_[static_cast<size_t>(code_[i].Label)] = i;
    }
  }

  void Run() {
    // The set drops duplicate entries, such as several choices naming one label, so each start is
    // walked once and in code order.
    std::set<size_t> entries = {0};
    for (size_t i = 0; i < code_.size(); ++i) {
      const Instruction& instruction = code_[i];
      if (instruction.Kind == InstructionKind::Opcode && instruction.Opcode == OpStop) entries.insert(i + 1);
      if (instruction.Kind == InstructionKind::Choice || instruction.Kind == InstructionKind::ClickTarget) {
        entries.insert(bindAt_[static_cast<size_t>(instruction.Label)]);
      }
    }
    for (size_t entry : entries) Walk(entry);
    // Instructions no run reaches still get numbers, so that the block is whole.
    for (size_t i = 0; i < code_.size(); ++i) {
      Instruction& instruction = program_.Code[i];
      if (instruction.Kind == InstructionKind::Choice && assigned_[i] < 0) instruction.Number = 1;
      if (instruction.Kind == InstructionKind::PickGroup && assigned_[i] < 0)
        instruction.Number = FirstMemoStoreGroup;
    }
    // reported_ is ordered by line, column and message, so errors come out in source order and a
    // problem met from several entries appears once.
    for (const auto& [position, message] : reported_)
      errors_.push_back({{position.first, position.second}, message});
  }

 private:
  void Report(SourcePosition position, const std::string& message) {
    reported_.insert({{position.Line, position.Column}, message});
  }

  void Assign(size_t index, int value, const char* what) {
    // The first number assigned wins. A different number from a later walk is reported instead of
    // overwriting it, and the same number again passes silently.
    if (assigned_[index] >= 0 && assigned_[index] != value) {
      Report(code_[index].Position,
             std::string("this ") + what +
                 " is reached on pages that differ before it (through a jump or a label); "
                 "give each page its own");
      return;
    }
    assigned_[index] = value;
    program_.Code[index].Number = value;
  }

  void Walk(size_t entry) {
    // A fresh stamp for this walk means visitedIn_ never needs clearing between walks.
    ++walk_;
    int items = 0;
    int glyphs = 0;
    int choices = 0;
    int nextStorable = FirstMemoStoreGroup;
    int penY = StartTopY;
    bool itemsReported = false;
    bool glyphsReported = false;
    size_t at = entry;
    while (at < code_.size()) {
      // Within one walk only a jump moves backwards, so reaching an instruction twice means a
      // loop; it is blamed on the most recent jump.
      if (visitedIn_[at] == walk_) {
        Report(jumpFrom_, "this [jump] loops back without a [stop]: the page would never finish");
        return;
      }
      visitedIn_[at] = walk_;
      const Instruction& instruction = code_[at];
      for (const PlacedLine& line : instruction.Lines) {
        if (penY + line.Extent > GlyphRowLimit) {
          Report(line.Position, "this line would run past the bottom of the page (its glyphs start at y " +
                                    std::to_string(penY) + "); end the page with [stop] earlier");
        }
        penY += line.Height + LineGap;
      }
      switch (instruction.Kind) {
        case InstructionKind::Glyph:
          ++items;
          ++glyphs;
          break;
        case InstructionKind::Space:
          ++items;
          break;
        case InstructionKind::Ruby:
          ++items;
          // A ruby group is one layout item but draws both base and reading: a base of 2 with a
          // reading of 4 adds 1 item and 6 glyphs.
          glyphs += static_cast<int>(instruction.Base.size() + instruction.Reading.size());
          break;
        case InstructionKind::MemoList:
          items += MemoListItems;
          glyphs += MemoListGlyphs;
          break;
        case InstructionKind::Choice:
          ++choices;
          // Choices past LastLabelGroup are reported and stay unnumbered; the count keeps rising,
          // so every further one is reported too.
          if (choices > LastLabelGroup) {
            Report(instruction.Position, "more than nine choices on one page");
          } else {
            Assign(at, choices, "choice");
          }
          break;
        case InstructionKind::PickGroup:
          // Each group reserves Count numbers. A group of 3 first on the page gets
          // FirstMemoStoreGroup, and the next group gets FirstMemoStoreGroup + 3.
          Assign(at, nextStorable, "[pick]");
          nextStorable += instruction.Count;
          if (nextStorable - 1 > 255) {
            Report(instruction.Position,
                   "more than " + std::to_string(256 - FirstMemoStoreGroup) +
                       " glyphs to pick on one page: their group numbers would pass 255");
          }
          break;
        case InstructionKind::Jump:
          jumpFrom_ = instruction.Position;
          // continue skips the limit checks and the step forward: a jump adds nothing, and the
          // walk resumes at the label's Bind.
          at = bindAt_[static_cast<size_t>(instruction.Label)];
          continue;
        case InstructionKind::Opcode:
          if (instruction.Opcode == OpStop || instruction.Opcode == OpHalt) return;
          // A block change ends the page as a stop does, after its check. When it is reached from
          // the block's start, it is also recorded as the way the start leaves the block.
          if (instruction.Opcode == OpResumeBlock) {
            CheckBlockChange(instruction, items, choices);
            if (entry == 0) program_.LeavesFromStart = StartExit{true, 0, instruction.Position};
            return;
          }
          break;
        case InstructionKind::OpcodeByte:
          if (instruction.Opcode == OpChangeBlock) {
            CheckBlockChange(instruction, items, choices);
            if (entry == 0)
              program_.LeavesFromStart = StartExit{false, instruction.Number, instruction.Position};
            return;
          }
          break;
        default:
          break;
      }
      // Each limit is reported once per walk, at the first instruction that passes it, while the
      // walk carries on to the page's end.
      if (items > LayoutCapacity && !itemsReported) {
        Report(instruction.Position,
               "this page holds more than " + std::to_string(LayoutCapacity) +
                   " layout items (glyphs, spaces, ruby groups, memo entries); end it with [stop] earlier");
        itemsReported = true;
      }
      if (glyphs > PageGlyphLimit && !glyphsReported) {
        Report(instruction.Position, "this page draws more than " + std::to_string(PageGlyphLimit) +
                                         " glyphs (ruby included); end it with [stop] earlier");
        glyphsReported = true;
      }
      ++at;
    }
  }

  void CheckBlockChange(const Instruction& instruction, int items, int choices) {
    if (items > 0 || choices > 0) {
      Report(instruction.Position,
             "a block change after text or choices on the same page: they would be drawn from the new "
             "block's bytes; "
             "end the page with [stop] first");
    }
  }

  BlockProgram& program_;
  std::vector<SourceError>& errors_;
  const std::vector<Instruction>& code_;
  std::vector<int> assigned_;
  std::vector<unsigned> visitedIn_;
  std::vector<size_t> bindAt_;
  unsigned walk_ = 0;
  // The last jump taken, where a loop found later in the walk is reported.
  SourcePosition jumpFrom_;
  std::set<std::pair<std::pair<int, int>, std::string>> reported_;
};

}  // namespace

void AnalysePages(BlockProgram& program, std::vector<SourceError>& errors) {
  PageWalker(program, errors).Run();
}

}  // namespace washi::scene
