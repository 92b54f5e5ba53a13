/*
 * Turns a scene position into a readable place and halts the engine with a report that names that
 * place and the problem.
 */
#include <string>

#include "engine/engine.h"

namespace washi {

std::string SceneDataPlace(const Engine& engine, Position at) {
  if (IsMemoPosition(at)) return "memo store, offset " + std::to_string(at - MemoBase);
  std::string place = "block " + std::to_string(engine.LoadedBlock);
  const std::string file = engine.host.BlockFileName(engine.LoadedBlock);
  if (!file.empty()) place += " (" + file + ")";
  // With NoPosition the offset is left out, so the place reads only as the block and its file
  // name.
  if (at != NoPosition) place += ", offset " + std::to_string(at);
  return place;
}

void StopOnBadSceneData(Engine& engine, Position at, const std::string& what) {
  engine.EngineMode = ModeHalted;
  engine.host.ReportSceneStop(SceneDataPlace(engine, at) + ": " + what + "; the scene stops here");
}

}  // namespace washi
