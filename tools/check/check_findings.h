#pragma once

// What the checker found, each finding tied to the state where a reader
// meets it, so that the way there can be told and replayed.

#include <cstdint>
#include <optional>
#include <string>

namespace washi::check {

// One thing a reader does between two states: the first turn of a start,
// a click at a point, or waiting until the page goes on by itself.
struct Move {
  enum Kind : uint8_t { Start, Click, Wait };
  Kind kind = Start;
  int16_t x = 0, y = 0;
  uint8_t group = 0;    // the group clicked; 0 on bare paper
  uint32_t waitMs = 0;  // Wait: the time added before the turn
  std::string text;     // Click: the text clicked, when the block's legend tells it
};

enum class Severity : uint8_t { Warning, Error };

enum class FindingKind : uint8_t {
  DeadEnd,          // nothing to click, nothing times out, not an end
  EndlessLoop,      // pages a reader can go round but never leave
  UnreachedBlock,   // a block file no path enters
  UnreachedLabel,   // a label no path reaches
  TextOffPage,      // a glyph drawn past the page's edge
  PictureOffPage,   // a picture placed past the page's edge
  TableOverflow,    // more layout items or glyph runs than the tables hold
  InvalidOpcode,    // the player's invalid-opcode notice
  DamagedData,      // damaged scene data stopped the scene
  UnreadableBlock,  // a block the scene enters cannot be read
  MissingTrack,     // a track is played but its file is missing
  UnusedTrack,      // a track shipped but never played
  UnusedPicture,    // a picture shipped but never shown
};

struct Finding {
  Severity severity = Severity::Error;
  FindingKind kind = FindingKind::DeadEnd;
  std::string text;
  // Where a reader meets it: in `state`, or when `then` is set, on the move
  // `then` from it. -1: in no single place.
  int32_t state = -1;
  std::optional<Move> then;
};

const char* KindName(FindingKind kind);

}  // namespace washi::check
