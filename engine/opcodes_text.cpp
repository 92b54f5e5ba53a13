/*
 * Turns text instructions into layout items. Glyph references, spaces, ruby base lists and memo
 * pages each append items to the circular LayoutList through MakeItem. This raises PendingCount
 * and, for glyphs, LineWidth, which FlowLine reads to decide when a line is due and what to place.
 * Ruby text only fills its own list, which PlaceRubyGroup draws when the base's item is laid out.
 * Each glyph takes CurrentGroup as its group.
 */
#include <algorithm>
#include <string>

#include "engine/glyph_record.h"
#include "engine/opcodes.h"

namespace washi {

namespace {

uint8_t Group(const Engine& engine) {
  return static_cast<uint8_t>(engine.CurrentGroup);
}

// From group 17 on every glyph gets a group of its own, so that each one can
// be picked into the memo store separately.
void BumpGroup(Engine& engine) {
  // The glyph takes the group before the bump, so a glyph in group 17 is followed by one in group
  // 18.
  if (engine.CurrentGroup >= FirstMemoStoreGroup) engine.CurrentGroup += 1;
}

void MakeItem(Engine& engine, Position glyph, uint8_t kind, uint8_t breakFlags, uint8_t units, uint16_t width,
              uint8_t group) {
  LayoutItem& item = engine.LayoutList[static_cast<uint8_t>(engine.ItemCount)];
  item.Glyph = glyph;
  item.Kind = kind;
  item.BreakFlags = breakFlags;
  item.Units = units;
  item.Width = width;
  item.Group = group;
  // Until its line is laid out the item has no hit point that a pointer could reach.
  item.HitX = UnplacedHit;
  item.HitY = UnplacedHit;
  engine.PendingCount = static_cast<uint8_t>(engine.PendingCount + 1);
  // ItemCount wraps, so once the list is full a new item overwrites the oldest. For example,
  // ItemCount at LayoutCapacity - 1 becomes 0.
  engine.ItemCount = (engine.ItemCount + 1) % LayoutCapacity;
}

// Reads a GlyphRef list into `list`; false when the scene was stopped.
template <typename OnGlyph>
bool ReadGlyphList(Engine& engine, ScriptReader& reader, RubyGlyph (&list)[RubyCapacity], uint32_t& count,
                   OnGlyph onGlyph) {
  for (;;) {
    bool more = false;
    // A false return means the scene was stopped. If no more glyph references follow, the list
    // ends and the next byte is left for the next instruction.
    if (!reader.NextIsGlyphRef(more)) return false;
    if (!more) return true;
    if (count >= RubyCapacity) {
      return reader.Fail("a ruby list of more than " + std::to_string(RubyCapacity) + " glyphs");
    }
    uint8_t first = 0;
    Position glyph = NoPosition;
    if (!reader.Byte(first) || !reader.GlyphRefAfter(first, glyph)) return false;
    const uint8_t advance = GlyphHeader(engine.Memory, glyph)[GlyphAdvanceByte];
    list[count] = RubyGlyph{glyph, advance, Group(engine)};
    onGlyph(advance);
    BumpGroup(engine);
    count += 1;
  }
}

}  // namespace

void ExecuteGlyphRef(Engine& engine, ScriptReader& reader, uint8_t first) {
  Position glyph = NoPosition;
  if (!reader.GlyphRefAfter(first, glyph)) return;
  const uint8_t* record = GlyphHeader(engine.Memory, glyph);
  const uint8_t advance = record[GlyphAdvanceByte];
  MakeItem(engine, glyph, KindGlyph, record[GlyphBreakFlagsByte], 1, advance, Group(engine));
  // The running width adds 2 per glyph for spacing. FlowLine compares it with LineLimit to decide
  // whether a line is due, and recounts from the item widths alone when it places the line. Two
  // glyphs with an advance of 16 give 36.
  engine.LineWidth += advance + 2;
  BumpGroup(engine);
}

void ExecuteSpace(Engine& engine) {
  // A space does not add to LineWidth, so it cannot push a flowing line over its limit.
  MakeItem(engine, NoPosition, KindSpace, 0, 1, SpaceWidth, 0);
}

void ExecuteRubyBase(Engine& engine, ScriptReader& reader) {
  engine.RubyBaseCount = 0;
  uint8_t units = 0;
  uint16_t width = 0;
  const bool read = ReadGlyphList(engine, reader, engine.RubyBaseList, engine.RubyBaseCount,
                                  [&engine, &units, &width](uint8_t advance) {
                                    units = static_cast<uint8_t>(units + 1);
                                    width = static_cast<uint16_t>(width + advance);
                                    engine.LineWidth += advance + 2;
                                  });
  // The whole base list becomes one KindRuby item. For example, two bases with an advance of 16
  // give 2 units and a width of 32.
  if (read) MakeItem(engine, NoPosition, KindRuby, 0, units, width, 0);
}

void ExecuteRubyText(Engine& engine, ScriptReader& reader) {
  engine.RubyTextCount = 0;
  engine.RubyTextWidth = 0;
  // No item is made here. The text is drawn centred above the base glyphs when their item is laid
  // out.
  ReadGlyphList(engine, reader, engine.RubyTextList, engine.RubyTextCount,
                [&engine](uint8_t advance) { engine.RubyTextWidth += advance + 1; });
}

void ExecuteMemoPage(Engine& engine, MemoPage page) {
  const uint32_t firstSlot = page == MemoPage::A ? 0 : MemoSlotsPerPage;
  // A page has four slots whatever its count says.
  const uint32_t count =
      std::min(page == MemoPage::A ? engine.MemoCountA : engine.MemoCountB, MemoSlotsPerPage);
  for (uint32_t i = 0; i < count; ++i) {
    const Position glyph = MemoSlotPosition(firstSlot + i);
    const uint8_t* record = GlyphHeader(engine.Memory, glyph);
    const uint8_t advance = record[GlyphAdvanceByte];
    // All memos of a page share one group: no bump.
    MakeItem(engine, glyph, KindGlyph, record[GlyphBreakFlagsByte], 1, advance, Group(engine));
    engine.LineWidth += advance + 2;
  }
  // The zero-width marker follows the memos of the page that holds MemoIndex. In memo mode
  // FlowLine puts the caret there.
  const bool markerHere =
      page == MemoPage::A ? engine.MemoIndex < MemoSlotsPerPage : engine.MemoIndex >= MemoSlotsPerPage;
  if (markerHere) MakeItem(engine, NoPosition, KindMemoMarker, 0, 1, 0, 0);
}

}  // namespace washi
