/*
 * Checks block loading and engine start-up against an in-memory host. LoadBlock copies a block
 * over the front of a fixed buffer and records its length. A failed load throws EngineError and
 * leaves the buffer, the length and the loaded block number unchanged. InitEngine resets registers
 * and picture layers, reads the memo store, then loads block 0. Each test uses an EngineFixture,
 * whose Start adds block 0 and calls InitEngine. LoadBlockTest starts every case from a one-byte
 * block 0 holding OpStop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine_fixture.h"

namespace washi {
namespace {

using testing::EngineFixture;

class LoadBlockTest : public ::testing::Test {
 protected:
  void SetUp() override { fixture.Start(std::vector<uint8_t>{OpStop}); }

  const uint8_t* Buffer() const { return fixture.engine->Memory.BlockBuffer; }

  EngineFixture fixture;
};

TEST_F(LoadBlockTest, AShorterBlockLeavesTheOlderBlocksBytesBeyondItsEnd) {
  fixture.host.AddBlock(1, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
  fixture.host.AddBlock(2, {20, 21, 22, 23});
  LoadBlock(*fixture.engine, 1);
  LoadBlock(*fixture.engine, 2);
  // Block 1 writes bytes 0..9 and block 2 only bytes 0..3. So bytes 4..9 keep 14..19, and byte 10,
  // never written by any load, is still 0. BlockLength follows the last load alone.
  EXPECT_EQ(std::vector<uint8_t>(Buffer(), Buffer() + 11),
            (std::vector<uint8_t>{20, 21, 22, 23, 14, 15, 16, 17, 18, 19, 0}));
  EXPECT_EQ(fixture.engine->Memory.BlockLength, 4u);
}

TEST_F(LoadBlockTest, ABlockFillingTheWholeBufferIsTaken) {
  // Exactly BlockBufferSize bytes fit; no byte at the end is held back.
  std::vector<uint8_t> full(BlockBufferSize, 7);
  fixture.host.AddBlock(3, full);
  LoadBlock(*fixture.engine, 3);
  EXPECT_EQ(Buffer()[BlockBufferSize - 1], 7);
  EXPECT_EQ(fixture.engine->Memory.BlockLength, BlockBufferSize);
}

// A failed load changes nothing: buffer, length and the block now loaded.
TEST_F(LoadBlockTest, AMissingBlockRaisesTheFileOpenErrorAndChangesNothing) {
  const std::vector<uint8_t> before(Buffer(), Buffer() + 64);
  try {
    LoadBlock(*fixture.engine, 4);
    FAIL() << "no error";
  } catch (const EngineError& error) {
    EXPECT_EQ(error.what(), FileOpenErrorText("/game/Block/DIV0/Block4.dat"));
  }
  EXPECT_EQ(std::vector<uint8_t>(Buffer(), Buffer() + 64), before);
  // A length of 1 and block number 0 are what SetUp's one-byte block 0 left behind.
  EXPECT_EQ(fixture.engine->Memory.BlockLength, 1u);
  EXPECT_EQ(fixture.engine->LoadedBlock, 0);
}

TEST(InitEngine, SetsTheStartValuesAndLoadsBlockZero) {
  EngineFixture fixture;
  Engine& engine = *fixture.engine;
  // Values a fresh engine never holds, to see that InitEngine sets each one.
  engine.EngineMode = ModeHalted;
  engine.ScriptPos = 99;
  engine.ElapsedMs = 5;
  engine.LastTick = 5;
  engine.ItemCount = 7;
  engine.Render.Layers[3].Alpha = 1;
  engine.Render.Layers[3].Shown = -1;
  // Start adds block 0 only now, after the dirty values are in place, so InitEngine itself must
  // overwrite each one.
  fixture.Start(std::vector<uint8_t>{OpNop, OpStop});

  EXPECT_EQ(engine.EngineMode, ModeNormal);
  EXPECT_EQ(engine.BlockNumber, 0);
  EXPECT_EQ(engine.ScriptPos, BlockBase);
  EXPECT_EQ(engine.PageStart, BlockBase);
  EXPECT_EQ(engine.ElapsedMs, 0u);
  EXPECT_EQ(engine.LastTick, 0u);
  EXPECT_EQ(engine.LayerAlphaLimit, 64);
  EXPECT_EQ(engine.LineLeft, 144);
  EXPECT_EQ(engine.TopY, 106);
  EXPECT_EQ(engine.LineLimit, 448);
  EXPECT_NE(engine.ClickPending, 0);
  EXPECT_EQ(engine.ItemCount, 0);
  EXPECT_EQ(engine.Memory.BlockBuffer[1], OpStop);
  EXPECT_EQ(engine.Memory.BlockLength, 2u);
  // Row0 is the frame's first byte because Start passes +1, the fixture's top-down frame.
  EXPECT_EQ(engine.Render.Row0, fixture.frame.data());
  for (int i = 0; i < PictureLayerCount; ++i) {
    const PictureLayer& layer = engine.Render.Layers[i];
    EXPECT_EQ(layer.Slot, 2 * i);
    EXPECT_EQ(layer.PrevSlot, 2 * i + 1);
    EXPECT_EQ(layer.Alpha, 255);
    EXPECT_EQ(layer.Shown, 0);
    EXPECT_EQ(layer.PrevShown, 0);
  }
  // Nothing runs before the first frame step.
  EXPECT_EQ(engine.Render.RunCount, 0);
  EXPECT_TRUE(fixture.host.diagnostics.empty());
}

TEST(InitEngine, ReadsTheMemoStoreBeforeBlockZeroSoAMissingBlockStillLeavesItLoaded) {
  EngineFixture fixture;
  std::array<uint8_t, MemoStoreSize> save{};
  save[0] = 12;  // the block last entered
  save[4] = 1;   // one memo on page A, the index after it
  save[12] = 1;
  fixture.host.saveData = save;
  // InitEngine is called directly because Start would add block 0. With no block 0 the load
  // throws. The memo values already set show that the store was read before the block load.
  EXPECT_THROW(InitEngine(*fixture.engine, fixture.frame.data(), 1), EngineError);
  EXPECT_EQ(fixture.engine->SavedBlockNumber, 12);
  EXPECT_EQ(fixture.engine->MemoCountA, 1u);
}

}  // namespace
}  // namespace washi
