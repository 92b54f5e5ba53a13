#include "engine/page_targets.h"

#include <cstdlib>

#include "engine/page_groups.h"

namespace washi {

namespace {

// Whether a click that selects `group` does anything, by the frame step's
// rules: a label the page never wrote spends the click, and so do groups 0,
// 10 and 11 on memo pages.
bool ClickActs(const Engine& engine, uint8_t group) {
  if (IsLabelGroup(group)) {
    const bool choices =
        engine.EngineMode == ModeMemo || (engine.EngineMode == ModeNormal && engine.ChoicesOpen);
    return choices && engine.LabelTable[group] != NoPosition;
  }
  return engine.EngineMode == ModeMemo && group >= MemoDeleteGroup;
}

bool Placed(const LayoutItem& item) {
  return item.Kind == KindGlyph && item.HitX < PageWidth && item.HitY < PageHeight;
}

int32_t ItemCount(const Engine& engine) {
  return engine.ItemCount < LayoutCapacity ? engine.ItemCount : LayoutCapacity;
}

// The pointer at an item's own hit point selects it unless an earlier glyph
// has that very point (ties go to the lowest index). The page's bottom-right
// pixel is no use: a press there is held back.
bool SelectsItself(const Engine& engine, int32_t index) {
  const LayoutItem& item = engine.LayoutList[index];
  if (item.HitX == PageRight && item.HitY == PageBottom) return false;
  for (int32_t i = 0; i < index; ++i) {
    const LayoutItem& earlier = engine.LayoutList[i];
    if (earlier.Kind == KindGlyph && earlier.HitX == item.HitX && earlier.HitY == item.HitY) return false;
  }
  return true;
}

bool IsBarePaper(const Engine& engine, int16_t x, int16_t y) {
  const int32_t count = ItemCount(engine);
  for (int32_t i = 0; i < count; ++i) {
    const LayoutItem& item = engine.LayoutList[i];
    if (item.Kind != KindGlyph) continue;
    const uint32_t distance = static_cast<uint32_t>(std::abs(static_cast<int32_t>(item.HitX) - x)) +
                              static_cast<uint32_t>(std::abs(static_cast<int32_t>(item.HitY) - y));
    if (distance < HitDistance) return false;
  }
  return true;
}

// Text starts well inside the margins, so a corner is nearly always bare;
// failing that, the page is searched on a grid finer than the hit distance.
void FindBarePaper(const Engine& engine, PageTargets& targets) {
  constexpr int16_t Corners[][2] = {{0, 0}, {0, PageBottom}, {PageRight, 0}, {PageRight - 1, PageBottom}};
  for (const auto& corner : Corners) {
    if (IsBarePaper(engine, corner[0], corner[1])) {
      targets.PaperX = corner[0];
      targets.PaperY = corner[1];
      return;
    }
  }
  constexpr int16_t GridStep = 8;
  for (int16_t y = 0; y < PageHeight; y += GridStep)
    for (int16_t x = 0; x < PageRight; x += GridStep)
      if (IsBarePaper(engine, x, y)) {
        targets.PaperX = x;
        targets.PaperY = y;
        return;
      }
  // A page covered in glyphs: the top-left corner selects whatever lies
  // nearest, as a click there would.
  targets.PaperX = 0;
  targets.PaperY = 0;
}

}  // namespace

void ListPageTargets(const Engine& engine, PageTargets& targets) {
  targets.Block = engine.LoadedBlock;
  targets.Start = engine.PageStart;
  targets.PressContinues =
      (engine.EngineMode == ModeNormal && !engine.ChoicesOpen) || engine.EngineMode == ModeTimed;
  targets.Count = 0;

  bool listed[256] = {};
  const int32_t count = ItemCount(engine);
  for (int32_t i = 0; i < count; ++i) {
    const LayoutItem& item = engine.LayoutList[i];
    if (!Placed(item) || listed[item.Group] || !ClickActs(engine, item.Group)) continue;
    if (!SelectsItself(engine, i)) continue;
    listed[item.Group] = true;
    targets.Items[targets.Count++] =
        PageTarget{item.Group, static_cast<int16_t>(item.HitX), static_cast<int16_t>(item.HitY)};
  }
  FindBarePaper(engine, targets);
}

}  // namespace washi
