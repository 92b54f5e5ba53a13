#include "engine/engine.h"
#include "engine/glyph_record.h"

namespace washi {

namespace {

const LayoutItem& ItemAt(const Engine& engine, int32_t index) {
  return engine.LayoutList[static_cast<uint8_t>(index)];
}

// The glyph record's header for the layout, or nullptr after stopping the
// scene. Items are checked when they are made, but a block change in the
// middle of a line makes pending items read the new block's bytes.
const uint8_t* PlacedGlyph(Engine& engine, Position glyph) {
  const uint8_t* record = GlyphHeader(engine.Memory, glyph);
  if (record == nullptr) StopOnBadSceneData(engine, glyph, "a glyph record reaches past the block buffer");
  return record;
}

void RaiseLineHeight(Engine& engine, const uint8_t* record) {
  if (record[GlyphRowsByte] > engine.LineHeight) engine.LineHeight = record[GlyphRowsByte];
}

void GlyphRunAt(Engine& engine, int32_t x, int32_t y, Position glyph, uint8_t group) {
  AddGlyphRun(engine.Render, static_cast<uint16_t>(x), static_cast<uint16_t>(y),
              static_cast<int16_t>(engine.NextFade), glyph + GlyphBytesPerRowByte, group);
}

// Base glyphs spaced like ordinary units, the ruby text centred above them.
bool PlaceRubyGroup(Engine& engine) {
  int32_t span = 0;
  for (uint32_t i = 0; i < engine.RubyBaseCount && i < RubyCapacity; ++i) {
    const RubyGlyph& base = engine.RubyBaseList[i];
    const uint8_t* record = PlacedGlyph(engine, base.Glyph);
    if (record == nullptr) return false;
    GlyphRunAt(engine, engine.PenX / 256, engine.PenY, base.Glyph, base.Group);
    const int32_t advance = base.Width * 256 + engine.GapStep;
    engine.PenX += advance;
    span += advance;
    RaiseLineHeight(engine, record);
  }
  span -= engine.GapStep;
  int32_t rubyX = engine.PenX - span / 2 - (engine.RubyTextWidth * 256) / 2;
  const int32_t rubyY = engine.PenY - 10;
  for (uint32_t i = 0; i < engine.RubyTextCount && i < RubyCapacity; ++i) {
    const RubyGlyph& text = engine.RubyTextList[i];
    GlyphRunAt(engine, rubyX / 256, rubyY, text.Glyph, text.Group);
    rubyX += text.Width * 256 + 256;
  }
  return true;
}

}  // namespace

void FlowLine(Engine& engine) {
  const bool flowing = engine.AlignMode == AlignFlow;
  if (flowing && engine.LineWidth + LineDueMargin <= engine.LineLimit) return;

  if (engine.PendingCount == 0) {
    engine.PenY += 8;
    return;
  }

  // The Japanese break rule: an item that may not end a line, or one that may
  // not start the next, goes down with the item that overflowed.
  int32_t carry = 0;
  if (flowing) {
    const LayoutItem& before = ItemAt(engine, engine.ItemCount - 2);
    const LayoutItem& last = ItemAt(engine, engine.ItemCount - 1);
    if ((before.BreakFlags & MayNotEndLine) != 0 || (last.BreakFlags & MayNotStartLine) != 0) carry = 1;
  }
  int32_t count = flowing ? engine.PendingCount - 1 - carry : engine.PendingCount;
  // With a single pending item, the item before it belongs to a line already
  // laid out (or to an older page): it cannot be carried, and nothing of this
  // line remains to place.
  if (count < 0) {
    carry = 0;
    count = 0;
  }

  engine.LineWidth = 0;
  engine.LineUnits = 0;
  for (int32_t i = 0; i < count; ++i) {
    const LayoutItem& item = ItemAt(engine, engine.LineStart + i);
    engine.LineWidth += item.Width;
    engine.LineUnits += item.Units;
  }
  if (engine.LineUnits == 0) {
    engine.StopRun = -1;
    return;
  }

  const int32_t freeWidth = engine.LineLimit - engine.LineWidth;
  engine.GapStep = engine.LineUnits > 1 ? (freeWidth * 256) / (engine.LineUnits - 1) : freeWidth * 256;
  const uint8_t align = engine.AlignMode;
  if (align == AlignLeft || align == AlignCentre || align == AlignRight) engine.GapStep = 512;

  engine.PenX = engine.LineLeft * 256;
  const int32_t spareWidth = engine.LineLimit - engine.LineWidth - 2 * engine.LineUnits;
  if (align == AlignCentre) engine.PenX += spareWidth * 128;
  if (align == AlignRight) engine.PenX += spareWidth * 256;

  for (int32_t i = 0; i < count; ++i) {
    LayoutItem& item = engine.LayoutList[static_cast<uint8_t>(engine.LineStart + i)];
    const int32_t x = engine.PenX / 256;
    if (item.Kind == KindGlyph) {
      const uint8_t* record = PlacedGlyph(engine, item.Glyph);
      if (record == nullptr) return;
      GlyphRunAt(engine, x, engine.PenY, item.Glyph, item.Group);
      item.HitX = static_cast<uint16_t>(x + record[GlyphAdvanceByte] / 2);
      item.HitY = static_cast<uint16_t>(engine.PenY + record[GlyphRowsByte] / 2);
      engine.PenX += item.Width * 256 + engine.GapStep;
      RaiseLineHeight(engine, record);
    } else if (item.Kind == KindRuby) {
      if (!PlaceRubyGroup(engine)) return;
    } else {
      if (item.Kind == KindMemoMarker && engine.EngineMode == ModeMemo) {
        SetCaret(engine.Render, static_cast<uint16_t>(x), static_cast<uint16_t>(engine.PenY));
      }
      engine.PenX += item.Width * 256 + engine.GapStep;
    }
  }

  engine.PenY += engine.LineHeight + LineGap;
  // Each line of a normal page starts its fade-in four frames after the one above.
  if (engine.EngineMode == ModeNormal) engine.NextFade -= 4;

  engine.PendingCount = static_cast<uint8_t>(flowing ? carry + 1 : 0);
  engine.LineStart = engine.ItemCount - engine.PendingCount;
  engine.LineWidth = 0;
  engine.AlignMode = AlignFlow;
  engine.LineHeight = 0;
}

}  // namespace washi
