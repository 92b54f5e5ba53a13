// The per-frame entry: time, buttons, the glyph under the pointer, clicks and
// timed advances, then the whole frame drawn afresh.

#include <cstdlib>

#include "engine/engine.h"
#include "engine/page_buttons.h"
#include "engine/page_groups.h"

namespace washi {

namespace {

struct Selection {
  bool found = false;
  uint8_t index = 0;
};

// Kind 0 items only; ties go to the lowest index. Items whose line is not laid
// out yet carry UnplacedHit, which no clamped pointer comes near.
Selection NearestGlyph(const Engine& engine, int16_t x, int16_t y) {
  Selection selection;
  uint32_t best = HitDistance;
  for (int32_t i = 0; i < engine.ItemCount && i < LayoutCapacity; ++i) {
    const LayoutItem& item = engine.LayoutList[i];
    if (item.Kind != KindGlyph) continue;
    const uint32_t distance = static_cast<uint32_t>(std::abs(static_cast<int32_t>(item.HitX) - x)) +
                              static_cast<uint32_t>(std::abs(static_cast<int32_t>(item.HitY) - y));
    if (distance < best) {
      best = distance;
      selection.found = true;
      selection.index = static_cast<uint8_t>(i);
    }
  }
  return selection;
}

// Runs the script from `position`. A position that was never set (a label the
// page never wrote, a timed page without a click target) starts nothing: the
// click is spent.
void RunFrom(Engine& engine, Position position) {
  if (position == NoPosition) return;
  engine.ScriptPos = position;
  RunScript(engine);
}

void ClickInMemoMode(Engine& engine, Selection selection) {
  if (!selection.found) return;
  const LayoutItem& item = engine.LayoutList[selection.index];
  const uint8_t group = item.Group;
  if (IsLabelGroup(group)) {
    RunFrom(engine, engine.LabelTable[group]);
    return;
  }
  if (group == MemoDeleteGroup) {
    DeleteMemo(engine);
  } else if (group == MemoPageAGroup || group == MemoPageALitGroup) {
    SelectMemoPage(engine, MemoPage::A);
  } else if (group == MemoPageBGroup || group == MemoPageBLitGroup) {
    SelectMemoPage(engine, MemoPage::B);
  } else if (group >= FirstMemoStoreGroup) {
    StoreMemo(engine, item.Glyph);
  } else {
    return;  // groups 0, 10 and 11 do nothing
  }
  RunFrom(engine, engine.PageStart);
}

void ClickInNormalMode(Engine& engine, Selection selection) {
  if (!engine.ChoicesOpen) {
    RunScript(engine);
    return;
  }
  if (!selection.found) return;
  const uint8_t group = engine.LayoutList[selection.index].Group;
  if (IsLabelGroup(group)) RunFrom(engine, engine.LabelTable[group]);
}

void HandleClick(Engine& engine, Selection selection) {
  SetCaret(engine.Render, 0, 0);
  switch (engine.EngineMode) {
    case ModeMemo:
      engine.ClickPending = 0;
      ClickInMemoMode(engine, selection);
      break;
    case ModeNormal:
      engine.ClickPending = 0;
      ClickInNormalMode(engine, selection);
      break;
    case ModeTimed:
      engine.ClickPending = 0;
      RunFrom(engine, engine.ClickTarget);
      break;
    default:
      break;  // still and halted pages keep the click pending, unused
  }
}

void AdvanceByTime(Engine& engine) {
  const bool waitedOut = engine.WaitTime < engine.ElapsedMs;  // strict: equal is not yet
  switch (engine.EngineMode) {
    case ModeTimed:
      if (waitedOut) RunScript(engine);
      break;
    case ModeNormal:
      if (engine.WaitTime != 0 && waitedOut) RunScript(engine);
      break;
    default:
      break;
  }
}

void ClampToPage(int16_t& x, int16_t& y) {
  if (x < 0) x = 0;
  if (x > PageRight) x = PageRight;
  if (y < 0) y = 0;
  if (y > PageBottom) y = PageBottom;
}

}  // namespace

uint8_t HoverGroupAt(const Engine& engine, int16_t x, int16_t y) {
  ClampToPage(x, y);
  const Selection selection = NearestGlyph(engine, x, y);
  return selection.found ? engine.LayoutList[selection.index].Group : 0;
}

void StepFrame(Engine& engine, int16_t x, int16_t y, uint8_t& buttons, uint32_t tick) {
  if (engine.LastTick == 0) engine.LastTick = tick;
  engine.ElapsedMs += tick - engine.LastTick;  // unsigned: right across the clock's wrap-around
  engine.LastTick = tick;
  engine.PointerX = x;
  engine.PointerY = y;

  const bool left = (buttons & ButtonLeft) != 0;
  const bool right = (buttons & ButtonRight) != 0;

  ClampToPage(x, y);

  // A press at the page's bottom-right pixel is held back whole: the frame is
  // left as it is and the press is taken at the first position elsewhere.
  if ((left || right) && x == PageRight && y == PageBottom) return;

  if (left) engine.ClickPending = -1;
  buttons = 0;

  const Selection selection = NearestGlyph(engine, x, y);
  SetHoverGroup(engine.Render, selection.found ? engine.LayoutList[selection.index].Group : 0);

  if (engine.ClickPending) {
    HandleClick(engine, selection);
  } else {
    AdvanceByTime(engine);
  }

  AdvanceLayerFades(engine.Render, engine.LayerAlphaLimit);
  AdvanceGlyphFades(engine.Render);
  DrawFrame(engine.Render);
}

}  // namespace washi
