/*
 * Runs a page of script one instruction at a time. RunScript resets the page's layout state, then
 * peeks each opcode, checks it against the step and block-load limits, consumes it and hands it to
 * Execute. Execute reads the operands by the shape the opcode table gives and passes them on to
 * the handlers here or to the text and scene opcodes. The reader moves engine.ScriptPos as it
 * reads, so each loop pass starts a fresh reader where the last instruction stopped. After every
 * instruction FlowLine gets the chance to lay out a line.
 */
#include <string>

#include "engine/opcodes.h"
#include "engine/script_reader.h"
#include "format/opcodes.h"

namespace washi {

namespace {

// Text of the one message box of the system's own.
const char* const InvalidOpcodeText = "無効命令発見";

// Each run starts a page afresh. PageStart records where the page began, so a memo click can run
// it again, and the item, line and group state go back to zero. Memo pages start their fade at 8.
void StartRun(Engine& engine) {
  engine.StopRun = 0;
  SetCaret(engine.Render, 0, 0);
  engine.PageStart = engine.ScriptPos;
  ClearGlyphRuns(engine.Render);
  engine.CurrentGroup = 0;
  engine.LineStart = 0;
  engine.ItemCount = 0;
  engine.WaitTime = 0;
  engine.LineWidth = 0;
  engine.NextFade = engine.EngineMode == ModeMemo ? 8 : 0;
  engine.PenY = engine.TopY;
  engine.PendingCount = 0;
  engine.LineHeight = 0;
  engine.ChoicesOpen = 0;
}

// The opcode's number follows the notice text. Setting ModeHalted makes RunScript return straight
// after Execute.
void StopOnInvalidOpcode(Engine& engine, Position at, uint8_t opcode) {
  engine.host.ReportInvalidOpcode(InvalidOpcodeText + std::to_string(opcode), SceneDataPlace(engine, at));
  engine.EngineMode = ModeHalted;
}

// The opcode has already been read, so ScriptPos is at the first length byte and the jump counts
// from there. A length of 5 skips the 3 length bytes and 2 data bytes.
void ExecuteSkipData(Engine& engine, ScriptReader& reader) {
  const Position lengthAt = engine.ScriptPos;
  uint32_t length = 0;
  if (!reader.Be24(length)) return;
  // The length counts its own three bytes: anything shorter would run the
  // length bytes as script or step backwards into a loop.
  if (length < OffsetBytes) {
    reader.Fail("an OpSkipData length of " + std::to_string(length) +
                ", below the 3 bytes of the length itself");
    return;
  }
  engine.ScriptPos = lengthAt + length;
}

// Reads the five header bytes, keeping only bytes per row and rows, then steps over the ink rows.
// For example, 4 bytes per row by 10 rows skips 40 bytes.
void ExecuteSkipGlyph(Engine& engine, ScriptReader& reader) {
  uint8_t unread = 0;
  uint8_t bytesPerRow = 0;
  uint8_t rows = 0;
  if (!reader.Byte(unread) || !reader.Byte(unread) || !reader.Byte(bytesPerRow) || !reader.Byte(rows) ||
      !reader.Byte(unread)) {
    return;
  }
  engine.ScriptPos += uint32_t{bytesPerRow} * rows;
}

void ExecuteLabel(Engine& engine, ScriptReader& reader, Position target) {
  // Labels fill LabelTable from index 1 upward, with CurrentGroup counting them. The group must
  // stay at or below LabelCount - 2 so that the incremented index stays in range. Opening choices
  // makes a normal-mode click pick a labelled glyph instead of running on.
  if (engine.CurrentGroup < 0 || engine.CurrentGroup >= LabelCount - 1) {
    reader.Fail("a label at index " + std::to_string(int64_t{engine.CurrentGroup} + 1) +
                ", past the label table's last index " + std::to_string(LabelCount - 1));
    return;
  }
  engine.CurrentGroup += 1;
  engine.LabelTable[engine.CurrentGroup] = target;
  engine.ChoicesOpen = -1;
}

void ExecuteBare(Engine& engine, Position at, Opcode opcode) {
  switch (opcode) {
    case OpHalt:
      engine.EngineMode = ModeHalted;
      return;
    case OpAlignLeft:
      engine.AlignMode = AlignLeft;
      return;
    case OpAlignJustify:
      engine.AlignMode = AlignJustify;
      return;
    case OpAlignCentre:
      engine.AlignMode = AlignCentre;
      return;
    case OpAlignRight:
      engine.AlignMode = AlignRight;
      return;
    case OpSpace:
      ExecuteSpace(engine);
      return;
    case OpStop:
      // StopRun ends the RunScript loop once this instruction's FlowLine pass is done.
      engine.StopRun = -1;
      return;
    case OpResetTimer:
      engine.ElapsedMs = 0;
      return;
    case OpNop:
      return;
    case OpModeTimed:
      engine.EngineMode = ModeTimed;
      return;
    case OpModeStill:
      engine.EngineMode = ModeStill;
      return;
    case OpModeMemo:
      engine.EngineMode = ModeMemo;
      return;
    case OpModeNormal:
      engine.EngineMode = ModeNormal;
      return;
    case OpResumeBlock:
      ExecuteResumeBlock(engine);
      return;
    case OpSaveMemos:
      SaveMemos(engine);
      return;
    case OpMemoPageA:
      ExecuteMemoPage(engine, MemoPage::A);
      return;
    case OpMemoPageB:
      ExecuteMemoPage(engine, MemoPage::B);
      return;
    // An opcode the table lists without operands but that has no case here halts like an unknown
    // one.
    default:
      StopOnInvalidOpcode(engine, at, opcode);
      return;
  }
}

void ExecuteWithByte(Engine& engine, Position at, Opcode opcode, uint8_t value) {
  switch (opcode) {
    case OpLayerLimit:
      engine.LayerAlphaLimit = value;
      return;
    case OpSetGroup:
      engine.CurrentGroup = value;
      return;
    case OpPlayTrack:
      engine.host.PlayTrack(value);
      // A track of 0 only stops playback, so no track is recorded. Either way the clock restarts
      // at this point.
      engine.TrackMode = value == 0 ? TrackNone : TrackOnce;
      engine.TrackNumber = value;
      engine.ElapsedMs = 0;
      return;
    case OpLoopTrack:
      engine.host.LoopTrack(value);
      engine.TrackMode = TrackLooping;
      engine.TrackNumber = value;
      engine.ElapsedMs = 0;
      return;
    case OpChangeBlock:
      ExecuteChangeBlock(engine, value);
      return;
    default:
      StopOnInvalidOpcode(engine, at, opcode);
      return;
  }
}

void ExecuteWithOffset(Engine& engine, ScriptReader& reader, Opcode opcode, Position target) {
  switch (opcode) {
    case OpLabel:
      ExecuteLabel(engine, reader, target);
      return;
    case OpJump:
      engine.ScriptPos = target;
      return;
    case OpClickTarget:
      engine.ClickTarget = target;
      return;
    default:
      StopOnInvalidOpcode(engine, reader.Instruction(), opcode);
      return;
  }
}

// The shapes that one opcode alone takes lead straight to it.
static_assert(OpcodeCount(OperandShape::Be16) == 1 && OperandsOf(OpWait) == OperandShape::Be16);
static_assert(OpcodeCount(OperandShape::Picture) == 1 && OperandsOf(OpPicture) == OperandShape::Picture);
static_assert(OpcodeCount(OperandShape::SkipData) == 1 && OperandsOf(OpSkipData) == OperandShape::SkipData);
static_assert(OpcodeCount(OperandShape::GlyphRecord) == 1 &&
              OperandsOf(OpSkipGlyph) == OperandShape::GlyphRecord);
static_assert(OpcodeCount(OperandShape::GlyphList) == 2 &&
              OperandsOf(OpRubyBase) == OperandShape::GlyphList &&
              OperandsOf(OpRubyText) == OperandShape::GlyphList);

// Operands of the plain shapes are read here, as the format's table gives
// them, and a read that fails leaves the instruction without effect; the
// other shapes read their own as they go.
void Execute(Engine& engine, ScriptReader& reader, uint8_t opcode) {
  // Bytes from 128 up are GlyphRef instructions whose first byte is part of the reference, so they
  // bypass the table.
  if (opcode >= FirstGlyphRefByte) {
    ExecuteGlyphRef(engine, reader, opcode);
    return;
  }
  const OpcodeInfo* info = FindOpcode(opcode);
  if (info == nullptr) {
    StopOnInvalidOpcode(engine, reader.Instruction(), opcode);
    return;
  }
  switch (info->Operands) {
    case OperandShape::None:
      ExecuteBare(engine, reader.Instruction(), info->Value);
      return;
    case OperandShape::Byte: {
      uint8_t value = 0;
      if (reader.Byte(value)) ExecuteWithByte(engine, reader.Instruction(), info->Value, value);
      return;
    }
    case OperandShape::Be16: {
      uint16_t milliseconds = 0;
      // AdvanceByTime runs the script on once ElapsedMs exceeds this. On a normal page a wait of 0
      // leaves the page to a click.
      if (reader.Be16(milliseconds)) engine.WaitTime = milliseconds;
      return;
    }
    case OperandShape::Offset: {
      Position target = NoPosition;
      if (reader.Offset(target)) ExecuteWithOffset(engine, reader, info->Value, target);
      return;
    }
    case OperandShape::Picture:
      ExecutePicture(engine, reader);
      return;
    case OperandShape::GlyphList:
      if (info->Value == OpRubyBase) {
        ExecuteRubyBase(engine, reader);
      } else {
        ExecuteRubyText(engine, reader);
      }
      return;
    case OperandShape::SkipData:
      ExecuteSkipData(engine, reader);
      return;
    case OperandShape::GlyphRecord:
      ExecuteSkipGlyph(engine, reader);
      return;
  }
}

}  // namespace

void RunScript(Engine& engine) {
  StartRun(engine);
  uint32_t steps = 0;
  uint32_t blockLoads = 0;
  for (;;) {
    ScriptReader reader(engine, engine.ScriptPos);
    uint8_t opcode = 0;
    if (!reader.Peek(opcode)) return;
    if (opcode == NeverExecutedOpcode) {
      reader.Fail("opcode 3, which the player never executes");
      return;
    }
    // The budget counts fetches. With a budget of 1000, the 1001st instruction stops the scene,
    // which ends a page that loops without an OpStop.
    if (++steps > engine.RunStepBudget) {
      reader.Fail("the page runs on for " + std::to_string(engine.RunStepBudget) +
                  " instructions without a stop");
      return;
    }
    // Block loads are counted on their own, because each one reloads the buffer, and OpChangeBlock
    // also writes the save file.
    if ((opcode == OpChangeBlock || opcode == OpResumeBlock) && ++blockLoads > RunBlockLoadLimit) {
      reader.Fail("the page enters blocks " + std::to_string(RunBlockLoadLimit) + " times without a stop");
      return;
    }
    reader.Byte(opcode);
    Execute(engine, reader, opcode);
    if (engine.EngineMode == ModeHalted) return;
    // FlowLine lays out the pending items when a flowing line is full or an alignment opcode asked
    // for a line. A flowing line with room left keeps growing.
    FlowLine(engine);
    // A layout pass that meets bad data halts the scene as well.
    if (engine.EngineMode == ModeHalted || engine.StopRun) return;
  }
}

}  // namespace washi
