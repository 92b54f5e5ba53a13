#include "fuzz/frame_driver.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/engine_error.h"
#include "fuzz/fuzz_check.h"

namespace washi::fuzz {

namespace {

constexpr uint32_t FrameMs = 16;
constexpr size_t RowBytes = static_cast<size_t>(PageWidth) * 3;
// A still or halted page only animates its fades and caret: a few frames of
// that are worth drawing, more are not.
constexpr uint32_t FinalFramesToDraw = 40;

bool IsFinalMode(uint8_t mode) {
  return mode == ModeStill || mode == ModeHalted;
}

uint8_t ChooseButtons(FuzzRandom& random) {
  const uint32_t roll = random.Below(100);
  if (roll < 30) return 2;  // left
  if (roll < 35) return 1;  // right
  if (roll < 40) return 3;  // middle
  return 0;
}

}  // namespace

// An engine and its frame buffer are megabytes; mapping fresh memory for them
// on every input cost more than many of the inputs' frames. Their memory is
// therefore kept for the next driver, and each driver still starts from a
// freshly constructed engine and a black frame.
struct DriverMemory {
  alignas(Engine) unsigned char engine[sizeof(Engine)];
  uint8_t frame[RowBytes * PageHeight];
};

namespace {

std::vector<std::unique_ptr<DriverMemory>>& SpareMemory() {
  static std::vector<std::unique_ptr<DriverMemory>> spare;
  return spare;
}

}  // namespace

FrameDriver::FrameDriver() {
  auto& spare = SpareMemory();
  if (spare.empty()) spare.push_back(std::make_unique<DriverMemory>());
  memory_ = spare.back().release();
  spare.pop_back();
  engine_ = new (memory_->engine) Engine(host);
  frame_ = memory_->frame;
  std::memset(frame_, 0, sizeof(memory_->frame));
}

FrameDriver::~FrameDriver() {
  engine_->~Engine();
  SpareMemory().emplace_back(memory_);
}

uint64_t HashBytes(const uint8_t* data, size_t size) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

uint64_t FuzzRandom::Next() {
  // splitmix64: every seed, zero included, gives a full-period stream.
  state_ += 0x9e3779b97f4a7c15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

bool FrameDriver::Start(int32_t direction) {
  uint8_t* row0 = direction > 0 ? frame_ : frame_ + RowBytes * (PageHeight - 1);
  try {
    InitEngine(*engine_, row0, direction);
  } catch (const EngineError&) {
    return false;
  }
  CheckEngine(*engine_);
  return true;
}

void FrameDriver::ChoosePointer(FuzzRandom& random, int16_t& x, int16_t& y) const {
  const Engine& engine = *engine_;
  const uint32_t roll = random.Below(100);
  if (roll < 70) {
    // On or near a glyph that is laid out, where choices and memo picks are.
    uint32_t placed = 0;
    for (int32_t i = 0; i < engine.ItemCount && i < LayoutCapacity; ++i) {
      const LayoutItem& item = engine.LayoutList[i];
      if (item.Kind == KindGlyph && item.HitX != UnplacedHit) ++placed;
    }
    if (placed > 0) {
      uint32_t wanted = random.Below(placed);
      for (int32_t i = 0; i < engine.ItemCount && i < LayoutCapacity; ++i) {
        const LayoutItem& item = engine.LayoutList[i];
        if (item.Kind != KindGlyph || item.HitX == UnplacedHit) continue;
        if (wanted-- == 0) {
          // Mostly a direct hit; sometimes just inside or just outside the hit distance.
          const int32_t jitter = random.Below(4) == 0 ? static_cast<int32_t>(random.Below(61)) - 30 : 0;
          x = static_cast<int16_t>(item.HitX + jitter);
          y = static_cast<int16_t>(item.HitY + static_cast<int32_t>(random.Below(3)) - 1);
          return;
        }
      }
    }
  }
  if (roll < 80) {
    x = static_cast<int16_t>(random.Below(PageWidth));
    y = static_cast<int16_t>(random.Below(PageHeight));
  } else if (roll < 90) {
    // The bottom-right corner, where a press is held back, and past it.
    x = static_cast<int16_t>(PageWidth - 1 + random.Below(3) * 50);
    y = static_cast<int16_t>(PageHeight - 1 + random.Below(3) * 50);
  } else {
    x = static_cast<int16_t>(random.Next());
    y = static_cast<int16_t>(random.Next());
  }
}

FramesPlayed FrameDriver::Play(uint32_t frames, uint64_t seed, FrameCheck afterFrame) {
  FuzzRandom random(seed);
  FramesPlayed played;
  uint32_t finalFrames = 0;
  while (played.frames < frames && finalFrames < FinalFramesToDraw) {
    int16_t x = 0;
    int16_t y = 0;
    ChoosePointer(random, x, y);
    uint8_t buttons = ChooseButtons(random);
    try {
      StepFrame(*engine_, x, y, buttons, tick_);
    } catch (const EngineError&) {
      played.stoppedByError = true;
      CheckEngine(*engine_);
      return played;
    }
    CheckEngine(*engine_);
    if (afterFrame != nullptr) afterFrame(*engine_);
    ++played.frames;
    if (IsFinalMode(engine_->EngineMode)) ++finalFrames;

    const uint32_t roll = random.Below(100);
    if (roll < 8) {
      tick_ += random.Below(70000);  // past the longest wait a script can set
    } else if (roll < 9) {
      tick_ = 0xFFFFFFFFu - random.Below(100);  // the clock wraps within a few frames
    } else {
      tick_ += FrameMs;
    }
  }
  return played;
}

void CheckEngine(const Engine& engine) {
  WASHI_FUZZ_CHECK(engine.EngineMode <= ModeHalted);
  WASHI_FUZZ_CHECK(engine.AlignMode <= AlignRight);
  WASHI_FUZZ_CHECK(engine.ItemCount >= 0 && engine.ItemCount < LayoutCapacity);
  WASHI_FUZZ_CHECK(engine.RubyBaseCount <= static_cast<uint32_t>(RubyCapacity));
  WASHI_FUZZ_CHECK(engine.RubyTextCount <= static_cast<uint32_t>(RubyCapacity));
  WASHI_FUZZ_CHECK(engine.MemoCountA <= 4);
  WASHI_FUZZ_CHECK(engine.MemoCountB <= 4);
  WASHI_FUZZ_CHECK(engine.MemoIndex < MemoSlotCount);
  for (const PictureLayer& layer : engine.Render.Layers) {
    WASHI_FUZZ_CHECK(layer.Slot < PictureSlotCount);
    WASHI_FUZZ_CHECK(layer.PrevSlot < PictureSlotCount);
  }
}

}  // namespace washi::fuzz
