/*
 * EngineStepper hands each SceneEngine call to the washi function of the same name on the wrapped
 * Engine. PaperGrey and StepChangedRows read the engine's Render fields directly.
 */
#include "player/scene_engine.h"

namespace washi {

void EngineStepper::InitEngine(uint8_t* row0, int32_t direction) {
  // The washi:: prefix is needed because the member InitEngine would otherwise hide the free
  // function of that name.
  washi::InitEngine(engine_, row0, direction);
}

void EngineStepper::StepFrame(int16_t x, int16_t y, uint8_t& buttons, uint32_t tick) {
  washi::StepFrame(engine_, x, y, buttons, tick);
}

void EngineStepper::ListPageTargets(PageTargets& targets) {
  washi::ListPageTargets(engine_, targets);
}

const uint8_t* EngineStepper::PaperGrey() {
  return engine_.Render.PaperLayer;
}

RestSpan EngineStepper::RestAhead(int16_t x, int16_t y) {
  return washi::RestAhead(engine_, x, y);
}

void EngineStepper::SkipRestingTurns(uint32_t turns, uint32_t tick) {
  washi::SkipRestingTurns(engine_, turns, tick);
}

SceneEngine::Rows EngineStepper::StepChangedRows() {
  return {engine_.Render.ChangedTop, engine_.Render.ChangedBottom};
}

}  // namespace washi
