#pragma once

// A scene source file as the parser sees it: a flat list of statements, each
// with the line and column it came from. This is the parser's whole output;
// everything that needs fonts, pictures or other files comes later.

#include <cstdint>
#include <string>
#include <vector>

namespace washi::scene {

// 1-based; columns count characters (code points), as editors show them.
struct SourcePosition {
  int Line = 1;
  int Column = 1;
};

struct SourceError {
  SourcePosition Position;
  std::string Message;
};

enum class Alignment : uint8_t { Left, Justify, Centre, Right };

enum class ModeName : uint8_t { Normal, Still, Memo, Timed };

// Stretches of text whose glyphs belong to one group.
enum class SpanKind : uint8_t {
  Choice,  // [choice label]: clicking the text follows the label
  Group,   // [group N]: a group number given by hand
  Pick,    // [pick]: glyphs a reader can store on a memo page
  Delete,  // [delete]: removes the last memo of the current page
  PageA,   // [page-a]: makes memo page A current
  PageB,   // [page-b]: makes memo page B current
};

enum class CommandKind : uint8_t {
  Stop,
  Halt,
  Wait,
  ResetTimer,
  Mode,
  Align,
  Space,
  Jump,
  ClickTarget,
  SpanStart,
  SpanEnd,
  MemoList,
  SaveMemos,
  Picture,
  ClearLayer,
  LayerLimit,
  PlayTrack,
  LoopTrack,
  ChangeBlock,
  ResumeBlock,
  Nop,
};

struct Command {
  CommandKind Kind = CommandKind::Nop;
  std::string Name;  // as written, for messages
  int Number = 0;    // milliseconds, track, block, group, limit, memo page (0 = A, 1 = B)
  ModeName Mode = ModeName::Normal;
  Alignment Align = Alignment::Left;
  SpanKind Span = SpanKind::Group;
  bool Lit = false;    // [page-a lit], [page-b lit]: always at full strength
  int MemoGroup = -1;  // [memo-a group=N]; -1: the default group
  std::string Label;   // [choice], [jump], [click-target]
  std::string File;    // [picture]
  int Layer = 0;
  int X = 0;
  int Y = 0;
  int Step = 8;
};

enum class StatementKind : uint8_t {
  Character,  // one character of text
  Space,      // a narrow space (an ASCII space, or [space])
  Ruby,       // base characters with their reading
  LineEnd,    // the end of a source line that held text
  BlankLine,  // an empty source line
  Label,      // *name
  Command,
};

struct Statement {
  StatementKind Kind = StatementKind::Character;
  SourcePosition Position;
  char32_t Character = 0;
  std::u32string Base;     // ruby
  std::u32string Reading;  // ruby
  std::string Label;       // label name
  Command Cmd;
};

}  // namespace washi::scene
