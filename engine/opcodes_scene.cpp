#include <string>

#include "engine/opcodes.h"

namespace washi {

namespace {

// After a block load the script goes on at the new block's first byte.
void EnterLoadedBlock(Engine& engine) {
  engine.ScriptPos = BlockBase;
  engine.PageStart = BlockBase;
  // Layer 3 keeps its picture across blocks.
  ResetLayers(engine.Render, 3);
}

}  // namespace

void ExecutePicture(Engine& engine, ScriptReader& reader) {
  Position record = NoPosition;
  uint16_t x = 0;
  uint16_t y = 0;
  uint8_t step = 0;
  uint8_t layerNumber = 0;
  if (!reader.Offset(record) || !reader.Le16(x) || !reader.Le16(y) || !reader.Byte(step) ||
      !reader.Byte(layerNumber)) {
    return;
  }
  if (layerNumber >= PictureLayerCount) {
    reader.Fail("picture layer " + std::to_string(layerNumber) + ", past the last layer " +
                std::to_string(PictureLayerCount - 1));
    return;
  }
  if (SceneBytes(engine.Memory, record, PictureHeaderBytes) == nullptr) {
    reader.Fail("the picture record at offset " + std::to_string(record) + " reaches past the block buffer");
    return;
  }
  ShowPicture(engine.Render, layerNumber, record, x, y, step);
}

void ExecuteChangeBlock(Engine& engine, uint8_t block) {
  LoadBlock(engine, block);
  // Block 0 is never recorded: the save file keeps naming the last real
  // chapter entered.
  if (block != 0) engine.BlockNumber = block;
  SaveMemos(engine);
  EnterLoadedBlock(engine);
}

void ExecuteResumeBlock(Engine& engine) {
  LoadBlock(engine, static_cast<uint8_t>(engine.SavedBlockNumber));
  EnterLoadedBlock(engine);
}

}  // namespace washi
