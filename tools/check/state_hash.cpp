/*
 * Reduces an engine to one 64-bit key by feeding chosen fields, in a fixed order, through Hasher,
 * so that two engines with equal fields give equal keys. The header says which fields count.
 * HashEngineState only reads the engine, so hashing leaves the walk's state as it was.
 */
#include "tools/check/state_hash.h"

#include <type_traits>

namespace washi::check {

namespace {

// FNV-1a over the fields fed in, 64-bit: the walk keeps a few hundred
// thousand states at most, far from where 64-bit collisions start.
class Hasher {
 public:
  template <typename Value>
  void Add(Value value) {
    // Only integer types compile here, so a field of enum class type would need a cast before it
    // could be added.
    static_assert(std::is_integral_v<Value>);
    // Each value feeds exactly sizeof(Value) bytes, lowest first: a uint16_t 0x1234 feeds 0x34
    // then 0x12. A signed value sign-extends on widening, but only its own bytes are fed, so an
    // int16_t -1 feeds two 0xFF bytes.
    auto wide = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(Value); ++i) {
      hash_ = (hash_ ^ (wide & 0xFF)) * 0x100000001B3ull;
      wide >>= 8;
    }
  }
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

}  // namespace

uint64_t HashEngineState(const Engine& engine) {
  Hasher hash;
  hash.Add(engine.EngineMode);
  hash.Add(engine.AlignMode);
  hash.Add(engine.BlockNumber);
  hash.Add(engine.SavedBlockNumber);
  hash.Add(engine.LoadedBlock);
  hash.Add(engine.Memory.BlockLength);
  hash.Add(engine.ScriptPos);
  hash.Add(engine.PageStart);
  hash.Add(engine.ClickTarget);
  hash.Add(engine.CurrentGroup);
  hash.Add(engine.ChoicesOpen);
  hash.Add(engine.WaitTime);
  hash.Add(engine.ClickPending);
  hash.Add(engine.LayerAlphaLimit);
  hash.Add(engine.NextFade);
  // Every slot of the label table is hashed, whether or not the script has set it.
  for (const Position label : engine.LabelTable) hash.Add(label);

  hash.Add(engine.ItemCount);
  hash.Add(engine.PendingCount);
  // The count is hashed above; the loop also stops at LayoutCapacity, so a count past the list's
  // size reads no item beyond it.
  for (int32_t i = 0; i < engine.ItemCount && i < LayoutCapacity; ++i) {
    const LayoutItem& item = engine.LayoutList[i];
    hash.Add(item.Glyph);
    hash.Add(item.Kind);
    hash.Add(item.BreakFlags);
    hash.Add(item.Units);
    hash.Add(item.Width);
    hash.Add(item.Group);
    hash.Add(item.HitX);
    hash.Add(item.HitY);
  }
  hash.Add(engine.LineStart);
  hash.Add(engine.LineWidth);
  hash.Add(engine.LineHeight);
  hash.Add(engine.LineUnits);
  hash.Add(engine.GapStep);
  hash.Add(engine.PenX);
  hash.Add(engine.PenY);
  hash.Add(engine.LineLeft);
  hash.Add(engine.TopY);
  hash.Add(engine.LineLimit);
  hash.Add(engine.RubyBaseCount);
  hash.Add(engine.RubyTextCount);
  hash.Add(engine.RubyTextWidth);
  // Bounded by RubyCapacity for the same reason as the layout list above.
  for (uint32_t i = 0; i < engine.RubyTextCount && i < RubyCapacity; ++i) {
    hash.Add(engine.RubyTextList[i].Glyph);
    hash.Add(engine.RubyTextList[i].Group);
  }

  hash.Add(engine.MemoCountA);
  hash.Add(engine.MemoCountB);
  hash.Add(engine.MemoIndex);

  const Renderer& render = engine.Render;
  hash.Add(render.RunCount);
  for (int i = 0; i < render.RunCount; ++i) {
    const GlyphRun& run = render.GlyphRunList[i];
    hash.Add(run.Bitmap);
    hash.Add(run.X);
    hash.Add(run.Y);
    hash.Add(run.Group);
  }
  hash.Add(render.CaretX);
  hash.Add(render.CaretY);
  // Which of its two slots a layer shows flips with every picture: it
  // tells how often the reader went round, not what the page shows.
  for (const PictureLayer& layer : render.Layers) {
    hash.Add(layer.X);
    hash.Add(layer.Y);
    hash.Add(layer.Shown);
  }
  return hash.Value();
}

}  // namespace washi::check
