#pragma once

// What a press can do on the page that stands now, read without changing
// anything: the points a keyboard can hand to StepFrame in place of the
// pointer to press each clickable item, and a point on bare paper. The
// shell's keyboard reaches the scene only through these points and the
// ordinary press, so a key does exactly what a click there would do.

#include <cstdint>

#include "engine/engine.h"

namespace washi {

// One clickable item: every glyph of its group selects the same action, so
// one point stands for all of them. The point lies on the page and selects
// this group when the pointer is there.
struct PageTarget {
  uint8_t Group = 0;
  int16_t X = 0;
  int16_t Y = 0;
};

struct PageTargets {
  // The page's identity: a new script run from another place is another
  // page; a memo page rebuilt from its start is the same page.
  uint16_t Block = 0;
  Position Start = NoPosition;
  // A press anywhere runs the script on: a normal page without choices, or
  // a timed page (which jumps to its click target).
  bool PressContinues = false;
  // The clickable items in reading order (the order the script wrote
  // them): choices, the memo page's delete and page items, storable glyphs,
  // listed memos.
  int32_t Count = 0;
  PageTarget Items[LayoutCapacity] = {};
  // A page point farther than the hit distance from every glyph: a press
  // there is a press on empty paper.
  int16_t PaperX = 0;
  int16_t PaperY = 0;
};

// Fills `targets` from the engine's current page.
void ListPageTargets(const Engine& engine, PageTargets& targets);

}  // namespace washi
