#pragma once

// Two moments of a scene are the same state when everything that decides
// what the reader can do next, and what the pages after it show, is equal:
// the registers, the page's layout, its labels, the memo registers and the
// pictures' places. The clock is left out (a wait runs out whenever it
// started; the walk waits as long as each page asks), and so are the fades
// in progress, which only change how a frame looks on the way. So are the
// memo slots' glyphs: which glyph a reader keeps changes no path, and
// counting each would multiply the states by the choices of every pick.

#include <cstdint>

#include "engine/engine.h"

namespace washi::check {

uint64_t HashEngineState(const Engine& engine);

}  // namespace washi::check
