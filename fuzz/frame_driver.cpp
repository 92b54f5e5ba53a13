#include "fuzz/frame_driver.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine_error.h"
#include "fuzz/fuzz_check.h"

namespace washi::fuzz {

namespace {

constexpr uint32_t FrameMs = 16;
constexpr size_t RowBytes = static_cast<size_t>(PageWidth) * 3;
// A still or halted page only animates its fades and caret: a few frames of
// that are worth stepping, more are not.
constexpr uint32_t FinalFramesToStep = 40;
constexpr uint32_t FramesToDraw = 6;
// The caret shows for 16 frames and hides for 16.
constexpr uint16_t BlinkFrames = 32;
constexpr uint16_t CaretShown = 16;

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

// Where the renderer puts ink: its glyph runs, the caret, the layers and the
// sizes of their pictures, without the strength of any of it.
uint64_t InkPlaces(const Renderer& render) {
  uint64_t hash = 0xcbf29ce484222325ull;
  const auto mix = [&hash](uint64_t value) { hash = (hash ^ value) * 0x100000001b3ull; };
  for (int i = 0; i < render.RunCount; ++i) {
    const GlyphRun& run = render.GlyphRunList[i];
    mix(run.Bitmap);
    mix(uint64_t{run.X} << 16 | run.Y);
  }
  mix(uint64_t{render.CaretX} << 16 | render.CaretY);
  for (const PictureLayer& layer : render.Layers) {
    mix(uint64_t{layer.Slot} << 32 | uint64_t{layer.X} << 16 | layer.Y);
    mix(uint64_t{layer.PrevSlot} << 32 | uint64_t{layer.PrevX} << 16 | layer.PrevY);
    mix(static_cast<uint64_t>(layer.Shown != 0) << 1 | (layer.PrevShown != 0));
  }
  for (const PictureSlot& slot : render.Slots) mix(static_cast<uint64_t>(slot.Width) << 16 ^ slot.Height);
  return hash;
}

}  // namespace

// A looping page is among the commonest things a mutated block holds, and at
// the player's limit each one costs seconds under the sanitizers. An input
// of a few kilobytes that runs this many instructions in one run has looped
// through its bytes several times over; the same fault paths are taken, only
// sooner.
constexpr uint32_t FuzzRunStepBudget = 1u << 14;

// A fresh Engine costs more than most inputs' frames: megabytes zeroed and
// the paper texture generated. Each driver's memory is therefore built once
// and kept for the next driver, and put back into its first state from a copy
// of its bytes taken then. The engine holds only plain values, a reference to
// the host beside it and a pointer to its own scene memory, so those bytes are
// the constructed state exactly.
//
// Two tables are all zeros then and make up most of the engine: the block
// buffer, which only block loads write and only as far as the longest block
// the host held, and the picture slots. They are zeroed rather than copied.
// The renderer's layer sums are left as they are: nothing reads them before
// writing them once the record of what they hold is put back.
struct DriverMemory {
  // Zeroed, as the engine on its own would be: the tables it leaves alone
  // are part of this memory.
  static void* operator new(std::size_t bytes) { return AllocateZeroed(bytes); }
  static void operator delete(void* memory) noexcept { FreeZeroed(memory); }

  MemoryHost host;
  Engine engine{host};
  std::unique_ptr<unsigned char[]> constructed = std::make_unique<unsigned char[]>(sizeof(Engine));
  // Apart from the engine, so that the sanitizers guard both of its ends.
  std::unique_ptr<uint8_t[]> frame = std::make_unique<uint8_t[]>(RowBytes * PageHeight);

  struct ZeroTable {
    size_t start;
    size_t size;
    size_t written;  // how far from its start anything can have been written
    bool zeroAtStart = true;
  };

  DriverMemory() {
    engine.RunStepBudget = FuzzRunStepBudget;
    std::memcpy(constructed.get(), EngineBytes(), sizeof(Engine));
    for (const ZeroTable& table : ZeroTables(BlockBufferSize)) {
      if (!table.zeroAtStart) continue;
      const unsigned char* bytes = constructed.get() + table.start;
      WASHI_FUZZ_CHECK(std::all_of(bytes, bytes + table.size, [](unsigned char b) { return b == 0; }));
    }
  }

  // In the order they lie in the engine.
  std::array<ZeroTable, 3> ZeroTables(size_t blockBytes) {
    return {ZeroTable{Offset(engine.Memory.BlockBuffer), BlockBufferSize,
                      std::min<size_t>(blockBytes, BlockBufferSize)},
            ZeroTable{Offset(engine.Render.Slots), sizeof(engine.Render.Slots), sizeof(engine.Render.Slots)},
            ZeroTable{Offset(engine.Render.Canvas.Amounts), sizeof(engine.Render.Canvas.Amounts), 0, false}};
  }

  void Reset() {
    size_t blockBytes = 0;
    for (const auto& block : host.blocks) blockBytes = std::max(blockBytes, block.second.size());
    host = MemoryHost();

    unsigned char* bytes = EngineBytes();
    size_t copyFrom = 0;
    for (const ZeroTable& table : ZeroTables(blockBytes)) {
      std::memcpy(bytes + copyFrom, constructed.get() + copyFrom, table.start - copyFrom);
      std::memset(bytes + table.start, 0, table.written);
      copyFrom = table.start + table.size;
    }
    std::memcpy(bytes + copyFrom, constructed.get() + copyFrom, sizeof(Engine) - copyFrom);
  }

  unsigned char* EngineBytes() { return reinterpret_cast<unsigned char*>(&engine); }
  size_t Offset(const void* field) {
    return static_cast<size_t>(static_cast<const unsigned char*>(field) - EngineBytes());
  }
};

namespace {

std::vector<std::unique_ptr<DriverMemory>>& SpareMemory() {
  static std::vector<std::unique_ptr<DriverMemory>> spare;
  return spare;
}

DriverMemory* TakeMemory() {
  auto& spare = SpareMemory();
  if (spare.empty()) return new DriverMemory();
  DriverMemory* memory = spare.back().release();
  spare.pop_back();
  memory->Reset();
  return memory;
}

}  // namespace

FrameDriver::FrameDriver() : FrameDriver(TakeMemory()) {}

FrameDriver::FrameDriver(DriverMemory* memory)
    : host(memory->host), memory_(memory), engine_(&memory->engine), frame_(memory->frame.get()) {}

FrameDriver::~FrameDriver() {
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
  row0_ = direction > 0 ? frame_ : frame_ + RowBytes * (PageHeight - 1);
  try {
    InitEngine(*engine_, row0_, direction);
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
  // What is drawn where changes only when the script runs; between runs a
  // frame differs from the last only in the strength of its ink, which takes
  // the same paths through the drawing code at any strength. So a frame is
  // drawn when the script has put ink in new places, and once more with the
  // caret shown; every further blink on the same page would only decode the
  // same pictures again, which cost most of a run. Decoding the pictures is
  // still most of an input's time, so after a few pages the frames are
  // stepped without being drawn: an input whose later pages draw something
  // new is one mutation away from an input where they come first.
  uint32_t framesDrawn = 0;
  bool draw = true;
  bool caretDrawn = false;
  uint64_t drawnPlaces = 0;
  while (played.frames < frames && finalFrames < FinalFramesToStep) {
    int16_t x = 0;
    int16_t y = 0;
    ChoosePointer(random, x, y);
    uint8_t buttons = ChooseButtons(random);
    const Position scriptBefore = engine_->ScriptPos;
    const uint16_t blockBefore = engine_->LoadedBlock;
    // Without a frame buffer the renderer advances its fades and layers just
    // as it does when it draws; it only leaves the pixels alone.
    engine_->Render.Row0 = draw ? row0_ : nullptr;
    try {
      StepFrame(*engine_, x, y, buttons, tick_);
    } catch (const EngineError&) {
      engine_->Render.Row0 = row0_;
      played.stoppedByError = true;
      CheckEngine(*engine_);
      return played;
    }
    engine_->Render.Row0 = row0_;
    CheckEngine(*engine_);
    if (afterFrame != nullptr) afterFrame(*engine_);
    ++played.frames;
    if (IsFinalMode(engine_->EngineMode)) ++finalFrames;

    if (draw) drawnPlaces = InkPlaces(engine_->Render);
    const bool scriptRan = engine_->ScriptPos != scriptBefore || engine_->LoadedBlock != blockBefore;
    const bool newPlaces = scriptRan && InkPlaces(engine_->Render) != drawnPlaces;
    if (newPlaces) caretDrawn = false;
    const bool caretNext = (engine_->Render.FrameCounter + 1) % BlinkFrames == CaretShown;
    if (draw) ++framesDrawn;
    draw = (newPlaces || (caretNext && !caretDrawn)) && framesDrawn < FramesToDraw;
    if (caretNext) caretDrawn = true;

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
