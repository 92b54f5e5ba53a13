#include <string>

#include "engine/engine.h"

namespace washi {

namespace {

std::string Place(const Engine& engine, Position at) {
  if (IsMemoPosition(at)) return "memo store, offset " + std::to_string(at - MemoBase);
  std::string place = "block " + std::to_string(engine.LoadedBlock);
  if (at != NoPosition) place += ", offset " + std::to_string(at);
  return place;
}

}  // namespace

void StopOnBadSceneData(Engine& engine, Position at, const std::string& what) {
  engine.EngineMode = ModeHalted;
  engine.host.ReportSceneStop(Place(engine, at) + ": " + what + "; the scene stops here");
}

}  // namespace washi
