#include <span>

#include "engine/engine.h"
#include "engine/engine_error.h"
#include "format/checksums.h"

namespace washi {

void LoadBlock(Engine& engine, uint16_t block) {
  // The host copies the file straight into the buffer: a block change builds
  // no names and allocates nothing here. Only the file's own bytes change;
  // past them the buffer keeps what an earlier, longer block left there.
  const std::span<uint8_t> buffer(SceneBytes(engine.Memory, BlockBase, BlockBufferSize), BlockBufferSize);
  ++engine.Memory.Writes;
  const size_t length = engine.host.ReadBlock(block, buffer);
  // A host that claims more than it can have copied would let scene reads
  // pass the buffer's end.
  if (length > buffer.size()) throw EngineError("the host read past the end of the block buffer");
  engine.Memory.BlockLength = static_cast<uint32_t>(length);
  // Taken now, while the bytes are at hand, so that a resume point can name
  // the blocks it stands on without reading them again.
  engine.Memory.Loaded = {block, static_cast<uint32_t>(length), FingerprintBytes(buffer.first(length))};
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
