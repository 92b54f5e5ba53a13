#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_error.h"

namespace washi {

namespace {

std::string BlockPath(uint16_t block) {
  return "Block/DIV" + std::to_string(block >> 4) + "/Block" + std::to_string(block) + ".dat";
}

}  // namespace

std::string FirstBlockCandidate(uint16_t block) {
  return "../$wk/" + BlockPath(block);
}

std::string SecondBlockCandidate(const std::string& exeDir, uint16_t block) {
  return exeDir + BlockPath(block);
}

void LoadBlock(Engine& engine, uint16_t block) {
  const std::string first = FirstBlockCandidate(block);
  // The second name is used without a test of its own: when it is missing
  // too, the read fails and its error names the place of the installed game.
  const std::string path =
      engine.host.FileExists(first) ? first : SecondBlockCandidate(engine.host.ExeDir(), block);
  const std::vector<uint8_t> bytes = engine.host.ReadWholeFile(path);

  if (bytes.size() > BlockBufferSize) {
    throw EngineError("block file " + path + " holds " + std::to_string(bytes.size()) +
                      " bytes, more than the " + std::to_string(BlockBufferSize) + " the block buffer takes");
  }
  uint8_t* destination = SceneBytes(engine.Memory, BlockBase, static_cast<uint32_t>(bytes.size()));
  // Only the file's own bytes change: past them the buffer keeps what an
  // earlier, longer block left there.
  std::copy(bytes.begin(), bytes.end(), destination);
  engine.Memory.BlockLength = static_cast<uint32_t>(bytes.size());
  engine.LoadedBlock = block;
}

void InitEngine(Engine& engine, uint8_t* row0, int32_t direction) {
  engine.EngineMode = ModeNormal;
  AttachFrameBuffer(engine.Render, row0, direction);
  engine.BlockNumber = 0;
  LoadMemos(engine);
  LoadBlock(engine, static_cast<uint16_t>(engine.BlockNumber));
  engine.ScriptPos = BlockBase;
  engine.PageStart = BlockBase;
  engine.ElapsedMs = 0;
  engine.LastTick = 0;
  engine.LayerAlphaLimit = StartLayerAlphaLimit;
  engine.LineLeft = StartLineLeft;
  engine.TopY = StartTopY;
  engine.LineLimit = StartLineLimit;
  // The first frame step then acts as a click and runs block 0 from its start.
  engine.ClickPending = -1;
  ResetLayers(engine.Render, 4);
  engine.ItemCount = 0;
}

}  // namespace washi
