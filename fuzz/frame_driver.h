#pragma once

// Plays a scene the way a restless reader would: the pointer wanders over the
// page's glyphs, near misses and far beyond the page's edges; every button is
// pressed, the bottom-right corner included; the clock mostly ticks by one
// frame and now and then jumps far enough to end any wait, or wraps around.
// The same input always plays the same way, so a kept crash input crashes
// again. After every frame the engine's promises about its own tables are
// checked.
//
// A fuzzer runs thousands of inputs a second, so a driver costs little: its
// engine is built once and put back into its first state for every input,
// and only the frames that can show something new are drawn.

#include <cstddef>
#include <cstdint>

#include "engine/engine.h"
#include "testing/memory_host.h"

namespace washi::fuzz {

// FNV-1a: seeds the reader's moves from the input itself.
uint64_t HashBytes(const uint8_t* data, size_t size);

class FuzzRandom {
 public:
  explicit FuzzRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // 0 .. bound - 1; bound must not be 0.
  uint32_t Below(uint32_t bound) { return static_cast<uint32_t>(Next() % bound); }

 private:
  uint64_t state_;
};

struct FramesPlayed {
  uint32_t frames = 0;
  bool stoppedByError = false;  // a block or save file failed, as the player's main loop would stop
};

struct DriverMemory;

class FrameDriver {
 public:
  // An empty host and an engine as freshly constructed. Drivers may live side
  // by side; each has an engine of its own.
  FrameDriver();
  ~FrameDriver();
  FrameDriver(const FrameDriver&) = delete;
  FrameDriver& operator=(const FrameDriver&) = delete;

  MemoryHost& host;

  // Starts the engine on the host's block 0 with the frame buffer's rows
  // stored top-down (direction > 0) or bottom-up. False when block 0 cannot
  // be read, as the player would refuse to start.
  bool Start(int32_t direction);

  // Up to `frames` frame steps; fewer once the page can no longer change
  // (a still or halted scene) or a block or save file fails. `afterFrame`,
  // when given, checks what a particular fuzzer knows about the scene.
  using FrameCheck = void (*)(const Engine& engine);
  FramesPlayed Play(uint32_t frames, uint64_t seed, FrameCheck afterFrame = nullptr);

  Engine& engine() { return *engine_; }

 private:
  explicit FrameDriver(DriverMemory* memory);
  void ChoosePointer(FuzzRandom& random, int16_t& x, int16_t& y) const;

  DriverMemory* memory_;  // the host, the engine and its frame buffer
  Engine* engine_;
  uint8_t* frame_;
  uint8_t* row0_ = nullptr;
  uint32_t tick_ = 1000;
};

// What every engine state must satisfy, whatever the scene data: counters
// that index fixed tables stay inside them.
void CheckEngine(const Engine& engine);

}  // namespace washi::fuzz
