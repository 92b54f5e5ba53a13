#include <string>

#include "engine/opcode.h"
#include "engine/opcodes.h"
#include "engine/script_reader.h"

namespace washi {

namespace {

// Text of the one message box of the system's own.
const char* const InvalidOpcodeText = "無効命令発見";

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

void ExecuteSkipData(Engine& engine, ScriptReader& reader) {
  const Position lengthAt = engine.ScriptPos;
  uint32_t length = 0;
  if (!reader.Be24(length)) return;
  // The length counts its own three bytes: anything shorter would run the
  // length bytes as script or step backwards into a loop.
  if (length < 3) {
    reader.Fail("an OpSkipData length of " + std::to_string(length) +
                ", below the 3 bytes of the length itself");
    return;
  }
  engine.ScriptPos = lengthAt + length;
}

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

void ExecuteLabel(Engine& engine, ScriptReader& reader) {
  Position target = NoPosition;
  if (!reader.Offset(target)) return;
  if (engine.CurrentGroup < 0 || engine.CurrentGroup >= LabelCount - 1) {
    reader.Fail("a label at index " + std::to_string(int64_t{engine.CurrentGroup} + 1) +
                ", past the label table's last index " + std::to_string(LabelCount - 1));
    return;
  }
  engine.CurrentGroup += 1;
  engine.LabelTable[engine.CurrentGroup] = target;
  engine.ChoicesOpen = -1;
}

template <typename Register>
void ReadInto(ScriptReader& reader, Register& target) {
  uint8_t value = 0;
  if (reader.Byte(value)) target = value;
}

void Execute(Engine& engine, ScriptReader& reader, uint8_t opcode) {
  if (opcode >= FirstGlyphRefByte) {
    ExecuteGlyphRef(engine, reader, opcode);
    return;
  }
  Position position = NoPosition;
  uint8_t track = 0;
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
    case OpSkipData:
      ExecuteSkipData(engine, reader);
      return;
    case OpSkipGlyph:
      ExecuteSkipGlyph(engine, reader);
      return;
    case OpPicture:
      ExecutePicture(engine, reader);
      return;
    case OpLayerLimit:
      ReadInto(reader, engine.LayerAlphaLimit);
      return;
    case OpSpace:
      ExecuteSpace(engine);
      return;
    case OpStop:
      engine.StopRun = -1;
      return;
    case OpWait: {
      uint16_t milliseconds = 0;
      if (reader.Be16(milliseconds)) engine.WaitTime = milliseconds;
      return;
    }
    case OpLabel:
      ExecuteLabel(engine, reader);
      return;
    case OpJump:
      if (reader.Offset(position)) engine.ScriptPos = position;
      return;
    case OpSetGroup:
      ReadInto(reader, engine.CurrentGroup);
      return;
    case OpPlayTrack:
      if (!reader.Byte(track)) return;
      engine.host.PlayTrack(track);
      engine.ElapsedMs = 0;
      return;
    case OpResetTimer:
      engine.ElapsedMs = 0;
      return;
    case OpLoopTrack:
      if (!reader.Byte(track)) return;
      engine.host.LoopTrack(track);
      engine.ElapsedMs = 0;
      return;
    case OpClickTarget:
      if (reader.Offset(position)) engine.ClickTarget = position;
      return;
    case OpRubyBase:
      ExecuteRubyBase(engine, reader);
      return;
    case OpRubyText:
      ExecuteRubyText(engine, reader);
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
    case OpChangeBlock:
      ExecuteChangeBlock(engine, reader);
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
    default:
      engine.host.ShowMessage(InvalidOpcodeText + std::to_string(opcode));
      engine.EngineMode = ModeHalted;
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
    if (++steps > RunStepLimit) {
      reader.Fail("the page runs on for " + std::to_string(RunStepLimit) + " instructions without a stop");
      return;
    }
    if ((opcode == OpChangeBlock || opcode == OpResumeBlock) && ++blockLoads > RunBlockLoadLimit) {
      reader.Fail("the page enters blocks " + std::to_string(RunBlockLoadLimit) + " times without a stop");
      return;
    }
    reader.Byte(opcode);
    Execute(engine, reader, opcode);
    if (engine.EngineMode == ModeHalted) return;
    FlowLine(engine);
    // A layout pass that meets bad data halts the scene as well.
    if (engine.EngineMode == ModeHalted || engine.StopRun) return;
  }
}

}  // namespace washi
