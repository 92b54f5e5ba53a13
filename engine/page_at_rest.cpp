// Which frame steps would change nothing on a settled page, and what leaving
// them out must still account for.
//
// A StepFrame call with the pointer where the last one saw it and no button
// pressed changes the engine through: the clock (ElapsedMs, LastTick), the
// hover group, a pending click, a timed advance, and the renderer's fades and
// frame counter. On a page at rest every one of those but the clock and the
// counter stays as it is, and the frame drawn is the one drawn last. The
// clock's arithmetic adds up: one call with the summed tick difference
// leaves ElapsedMs and LastTick as the calls one by one would (modulo 2^32,
// as they count), as long as no call in between saw tick 0, the value that
// restarts the clock.

#include "engine/engine.h"

namespace washi {

namespace {

// A page that goes on by itself once its wait has run out (WaitTime <
// ElapsedMs), when no click is pending.
bool GoesOnByItself(const Engine& engine) {
  return engine.EngineMode == ModeTimed || (engine.EngineMode == ModeNormal && engine.WaitTime != 0);
}

}  // namespace

RestSpan RestAhead(const Engine& engine, int16_t x, int16_t y) {
  if (engine.LastTick == 0) return {};
  if (engine.ClickPending) {
    // Only still and halted pages keep a click pending; every call then hides
    // the caret again.
    if (engine.EngineMode != ModeStill && engine.EngineMode != ModeHalted) return {};
    if (engine.Render.CaretX != 0) return {};
  } else if (GoesOnByItself(engine) && engine.WaitTime < engine.ElapsedMs) {
    return {};
  }
  // The hover group the next call sets is the one the fades step towards; a
  // page laid out by the last call may put another glyph under the pointer.
  const uint8_t hover = HoverGroupAt(engine, x, y);
  if (hover != engine.Render.HoverGroup) return {};
  if (!GlyphFadesAtRest(engine.Render, hover)) return {};
  if (!LayerFadesAtRest(engine.Render, engine.LayerAlphaLimit)) return {};
  const bool waiting = !engine.ClickPending && GoesOnByItself(engine);
  return {FramesBeforeCaretBlinks(engine.Render),
          waiting ? engine.WaitTime - engine.ElapsedMs : RestUnbounded};
}

void SkipRestingTurns(Engine& engine, uint32_t turns, uint32_t tick) {
  if (turns == 0) return;
  engine.ElapsedMs += tick - engine.LastTick;
  engine.LastTick = tick;
  PassFramesAtRest(engine.Render, turns);
}

}  // namespace washi
