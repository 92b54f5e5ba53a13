#pragma once

// An engine on an in-memory host with a top-down frame buffer: the starting
// point of every engine test.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "testing/memory_host.h"
#include "tools/blockwriter/block_writer.h"

namespace washi::testing {

struct EngineFixture {
  MemoryHost host;
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(host);
  std::vector<uint8_t> frame = std::vector<uint8_t>(PageWidth * PageHeight * 3, 0);
  uint32_t tick = 1000;

  // Installs `block0` as block 0 and starts the engine (no frame step yet).
  void Start(const BlockWriter& block0) { Start(block0.Finish()); }
  void Start(std::vector<uint8_t> block0) {
    host.AddBlock(0, std::move(block0));
    InitEngine(*engine, frame.data(), +1);
  }

  // One interpreter run from `at`, as the frame step would start it.
  void Run(Position at = BlockBase) {
    engine->ScriptPos = at;
    RunScript(*engine);
  }

  // One frame step; the tick moves on by `advanceMs` afterwards.
  void Step(int16_t x = 0, int16_t y = 0, uint8_t buttons = 0, uint32_t advanceMs = 16) {
    uint8_t flags = buttons;
    StepFrame(*engine, x, y, flags, tick);
    tick += advanceMs;
  }
  void Click(int16_t x = 0, int16_t y = 0) { Step(x, y, 2); }

  // Blue, green and red of a page pixel.
  const uint8_t* Pixel(int x, int y) const { return &frame[(static_cast<size_t>(y) * PageWidth + x) * 3]; }
};

}  // namespace washi::testing
