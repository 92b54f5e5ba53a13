#include "tools/compiler/line_breaker.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "format/limits.h"
#include "format/opcodes.h"
#include "format/page.h"
#include "format/utf8.h"
#include "tools/compiler/line_break_rules.h"

namespace washi::scene {

namespace {

// A layout item as the player's line layout sees it.
struct Item {
  size_t code = 0;     // index into the segment's instructions
  int addedWidth = 0;  // what the item adds to the player's running line width
  int width = 0;       // its exact width
  int units = 0;
  int rows = 0;    // ink rows, for the line's height
  int extent = 0;  // how far below the line's top the ink reaches
  uint8_t flags = 0;
  bool joinsPrevious = false;
  bool space = false;
  bool ruby = false;
  bool memo = false;
  // The glyph, or a ruby group's base glyphs, and a group's reading: runs
  // of the paragraph's metrics pool (one allocation a paragraph, not one a
  // glyph).
  uint32_t glyphsBegin = 0;
  uint32_t glyphCount = 0;
  uint32_t readingBegin = 0;
  uint32_t readingCount = 0;
  SourcePosition position;
};

bool IsSegmentEnd(const Instruction& instruction) {
  switch (instruction.Kind) {
    case InstructionKind::LineBreak:
    case InstructionKind::Bind:
    case InstructionKind::Jump:
      return true;
    case InstructionKind::Opcode:
      return instruction.Opcode == OpStop || instruction.Opcode == OpHalt ||
             instruction.Opcode == OpResumeBlock;
    case InstructionKind::OpcodeByte:
      return instruction.Opcode == OpChangeBlock;
    default:
      return false;
  }
}

uint8_t AlignOpcode(Alignment alignment) {
  switch (alignment) {
    case Alignment::Left:
      return OpAlignLeft;
    case Alignment::Justify:
      return OpAlignJustify;
    case Alignment::Centre:
      return OpAlignCentre;
    case Alignment::Right:
      return OpAlignRight;
  }
  return OpAlignLeft;
}

// Breaks one paragraph (or the part of it before a page end).
class SegmentBreaker {
 public:
  SegmentBreaker(std::vector<Item> items, const std::vector<GlyphMetrics>& metrics,
                 std::optional<Alignment> alignment, int memoAdvance, std::vector<SourceError>& errors)
      : items_(std::move(items)),
        metrics_(metrics),
        alignment_(alignment),
        memoAdvance_(memoAdvance),
        errors_(errors),
        dropped_(items_.size(), false),
        holdsLineOpen_(items_.size(), false),
        breakBefore_(items_.size(), 0),
        lineAfter_(items_.size()),
        lineBefore_(items_.size()) {}

  void Run() {
    size_t k = 0;
    for (;;) {
      while (k < items_.size()) k = Step(k);
      DropTrailingSpaces(items_.size());
      const std::vector<size_t> line = LineItems(items_.size());
      if (line.empty()) break;
      // The paragraph's last line: a reading that would run off the page
      // moves to a line of its own.
      const std::optional<OffPageItem> off = OffPage(line, EndOpcode());
      if (off && items_[off->index].ruby && off->index > line.front()) {
        k = Force(off->index, line.front() + 1);
        continue;
      }
      if (off) ReportOffPage(*off);
      endsWithItems_ = true;
      lastLine_ = LineOf(items_.size());
      break;
    }
  }

  bool Dropped(size_t item) const { return dropped_[item]; }
  // The instruction the item was made from.
  size_t CodeOf(size_t item) const { return items_[item].code; }
  // A memo listing alone on its line, which needs a space after it.
  bool HoldsLineOpen(size_t item) const { return holdsLineOpen_[item]; }
  // The alignment opcode inserted before the item, or 0, and the line it places.
  uint8_t BreakBefore(size_t item) const { return breakBefore_[item]; }
  const PlacedLine& LineBefore(size_t item) const { return lineBefore_[item]; }
  // The line the player lays out by itself right after making the item, if any.
  const std::optional<PlacedLine>& LineAfter(size_t item) const { return lineAfter_[item]; }
  bool EndsWithItems() const { return endsWithItems_; }
  // Pairs of ruby groups (items) that would have fit on one line, split
  // because a line shows only one group.
  const std::set<std::pair<size_t, size_t>>& RubySplits() const { return rubySplits_; }
  const PlacedLine& LastLine() const { return lastLine_; }
  uint8_t EndOpcode() const {
    return alignment_ ? AlignOpcode(*alignment_) : static_cast<uint8_t>(OpAlignLeft);
  }

 private:
  std::span<const GlyphMetrics> Glyphs(const Item& item) const {
    return std::span<const GlyphMetrics>(metrics_).subspan(item.glyphsBegin, item.glyphCount);
  }
  std::span<const GlyphMetrics> Reading(const Item& item) const {
    return std::span<const GlyphMetrics>(metrics_).subspan(item.readingBegin, item.readingCount);
  }

  // Considers item k; returns the item to go on with.
  size_t Step(size_t k) {
    if (dropped_[k]) return k + 1;
    const Item& item = items_[k];
    if (item.memo) {
      const int worst = lineWidth_ + static_cast<int>(MemoSlotsPerPage) * (memoAdvance_ + 2);
      if (!pending_.empty() && worst + LineDueMargin > StartLineLimit) return Force(k, pending_.front() + 1);
      // A listing of a page with no memos and no caret makes no item. Alone
      // on its line it would leave the line empty, and an empty line keeps
      // the layout placing lines one step at a time: the page would sink 8
      // pixels with every instruction until the next item, which would then
      // stand on a line of its own. A space after the listing keeps the
      // line whole whatever the reader has stored.
      if (LineItems(k).empty()) holdsLineOpen_[k] = true;
      Add(k, lineWidth_);  // the listing ends its line, so its width matters no further
      return k + 1;
    }
    if (item.ruby && item.addedWidth + LineDueMargin > StartLineLimit && !tooWide_.count(k)) {
      // The player places a line only once the next item makes it due, so
      // an item that is due on its own never shows, wherever it stands.
      tooWide_.insert(k);
      ReportTooWide(item);
    }
    if (item.ruby && rubyPending_) {
      // Worth telling the author when the line had room for the group: a
      // short title then comes out on two lines for no visible reason.
      if (lineWidth_ + item.addedWidth + LineDueMargin <= StartLineLimit)
        rubySplits_.insert({*rubyPending_, k});
      return Force(k, *rubyPending_ + 1);
    }
    const int width = lineWidth_ + item.addedWidth;
    if (width + LineDueMargin <= StartLineLimit) {
      // Items carried over from the line before do not count towards the
      // player's running width, so a line can grow wider than the player
      // allows for; end it before it no longer fits with its gaps.
      if (!pending_.empty() && NaturalWidth(k) > StartLineLimit) return Force(k, pending_.front() + 1);
      Add(k, width);
      return k + 1;
    }
    if (pending_.empty()) {
      // The player would find nothing to place and end the page here.
      if (!tooWide_.count(k)) errors_.push_back({item.position, "this glyph is too wide to fit on a line"});
      Add(k, 0);
      return k + 1;
    }
    // The player's break: the new item moves to the next line, and the one
    // before it too when the break rule forbids ending or starting there.
    const Item& previous = items_[pending_.back()];
    const bool carry = (previous.flags & MayNotEndLine) || (item.flags & MayNotStartLine);
    const int placed = static_cast<int>(pending_.size()) - (carry ? 1 : 0);
    const size_t next = carry ? pending_.back() : k;
    const bool flowing = !alignment_ || *alignment_ == Alignment::Justify;
    if (!flowing || placed <= 0) return Force(k, pending_.front() + 1);
    if (items_[next].joinsPrevious || items_[next - 1].space || !BreakAllowed(next)) {
      // Inside a word, after a space, or (with two closing marks in a row,
      // which the player's single carry cannot keep together) against the
      // break rule: end the line at a better place.
      return Force(next, pending_.front() + 1);
    }
    const std::vector<size_t> line = LineItems(next);
    if (const std::optional<OffPageItem> off = OffPage(line, OpAlignJustify)) {
      if (items_[off->index].ruby && off->index > line.front()) return Force(off->index, line.front() + 1);
      ReportOffPage(*off);
    }
    // The player's own break is a good one: follow it. The carried items'
    // widths do not count towards the next line's running width.
    lineAfter_[k] = LineOf(next);
    std::vector<size_t> carried;
    for (size_t index : pending_) {
      if (index >= next) carried.push_back(index);
    }
    carried.push_back(k);
    pending_ = carried;
    lineWidth_ = 0;
    rubyPending_.reset();
    for (size_t index : pending_) {
      if (items_[index].ruby) rubyPending_ = index;
    }
    return k + 1;
  }

  void Add(size_t k, int width) {
    pending_.push_back(k);
    lineWidth_ = width;
    if (items_[k].ruby) rubyPending_ = k;
  }

  bool MarksAllowBreak(size_t b) const {
    return !(items_[b - 1].flags & MayNotEndLine) && !(items_[b].flags & MayNotStartLine);
  }

  void ReportTooWide(const Item& item) {
    int widest = 0;
    for (const GlyphMetrics& glyph : Glyphs(item)) widest = std::max(widest, glyph.Advance + 2);
    const int fit = widest > 0 ? (StartLineLimit - LineDueMargin) / widest : 0;
    errors_.push_back({item.position, "a ruby base must fit on one line, and this one (" +
                                          std::to_string(item.glyphCount) +
                                          " characters) is too long: at most " + std::to_string(fit) +
                                          " characters of this size fit; split it into shorter groups"});
  }

  void ReportNoBreak(size_t at) {
    // A base already reported as too wide is the cause; say it once.
    for (size_t index : pending_) {
      if (tooWide_.count(index)) return;
    }
    errors_.push_back({items_[at].position,
                       "no place to end this line is left: every break here would start a line with a "
                       "closing mark or end one with an opening mark; break the text up"});
  }

  bool BreakAllowed(size_t b) const {
    const Item& before = items_[b - 1];
    const Item& after = items_[b];
    return !after.joinsPrevious && !(before.flags & MayNotEndLine) && !(after.flags & MayNotStartLine);
  }

  // Ends the line before some item in [minimum, limit], the latest one where
  // a break is allowed, and starts the next line there. Returns the item to
  // go on with.
  size_t Force(size_t limit, size_t minimum) {
    size_t at = limit;
    while (at >= minimum && at > 0 && !BreakAllowed(at)) --at;
    if (at < minimum || at == 0) {
      // No good place: break where forced. Inside a Latin word longer than
      // the line that is the best there is; against the marks' rule it
      // would show what the rule promises never to show.
      at = std::max(limit, minimum);
      if (at < items_.size() && !MarksAllowBreak(at)) ReportNoBreak(at);
    }
    // A line holds at most one ruby group; if its reading would run off the
    // page, the line ends before the group instead.
    const std::vector<size_t> line = LineItems(at);
    if (const std::optional<OffPageItem> off = OffPage(line, LineOpcode(at))) {
      if (items_[off->index].ruby && !line.empty() && off->index > line.front()) {
        at = off->index;
        while (at > line.front() + 1 && !BreakAllowed(at)) --at;
      } else {
        ReportOffPage(*off);
      }
    }
    DropTrailingSpaces(at);
    breakBefore_[at] = LineOpcode(at);
    lineBefore_[at] = LineOf(at);
    size_t next = at;
    while (next < items_.size() && items_[next].space) dropped_[next++] = true;
    pending_.clear();
    lineWidth_ = 0;
    rubyPending_.reset();
    return next;
  }

  // Drops the spaces that would end the pending line before item `end`,
  // unless the line holds nothing else.
  void DropTrailingSpaces(size_t end) {
    const std::vector<size_t> line = LineItems(end);
    bool hasOther = false;
    for (size_t index : line) hasOther |= !items_[index].space;
    if (!hasOther) return;
    for (size_t i = line.size(); i-- > 0 && items_[line[i]].space;) dropped_[line[i]] = true;
  }

  // The pending items before `end` that the player will place.
  std::vector<size_t> LineItems(size_t end) const {
    std::vector<size_t> line;
    for (size_t index : pending_) {
      if (index < end && !dropped_[index]) line.push_back(index);
    }
    return line;
  }

  // The pending items before `end` as the line the player will place.
  PlacedLine LineOf(size_t end) const {
    PlacedLine line;
    const std::vector<size_t> items = LineItems(end);
    if (!items.empty()) line.Position = items_[items.front()].position;
    for (size_t index : items) {
      line.Height = std::max(line.Height, items_[index].rows);
      line.Extent = std::max(line.Extent, items_[index].extent);
    }
    return line;
  }

  // How wide the pending line with item k is at 2-pixel gaps.
  int NaturalWidth(size_t k) const {
    // Runs for every item of a line: summed in place, not through LineItems.
    int width = items_[k].width;
    int units = items_[k].units;
    for (size_t index : pending_) {
      if (index >= k || dropped_[index]) continue;
      width += items_[index].width;
      units += items_[index].units;
    }
    return width + 2 * std::max(0, units - 1);
  }

  // The alignment that ends a line forced before item `end`: the
  // paragraph's own, or for flowing text justified when the line is nearly
  // full and left-aligned when it is short.
  uint8_t LineOpcode(size_t end) const {
    if (alignment_) return AlignOpcode(*alignment_);
    int width = 0;
    int units = 0;
    for (size_t index : LineItems(end)) {
      width += items_[index].width;
      units += items_[index].units;
    }
    const int natural = width + 2 * std::max(0, units - 1);
    return natural * 3 >= StartLineLimit * 2 ? OpAlignJustify : OpAlignLeft;
  }

  // An item drawn past a side of the page, and whether that is its reading.
  struct OffPageItem {
    size_t index = 0;
    bool reading = false;
  };

  // Places a line as the player will (the same fixed-point steps) and
  // returns the first item that would be drawn past either side of the page.
  std::optional<OffPageItem> OffPage(const std::vector<size_t>& line, uint8_t opcode) const {
    int64_t width = 0;
    int64_t units = 0;
    for (size_t index : line) {
      width += items_[index].width;
      units += items_[index].units;
    }
    int64_t gap = units > 1 ? ((StartLineLimit - width) * 256) / (units - 1) : (StartLineLimit - width) * 256;
    if (opcode == OpAlignLeft || opcode == OpAlignCentre || opcode == OpAlignRight) gap = 512;
    int64_t pen = int64_t{StartLineLeft} * 256;
    if (opcode == OpAlignCentre) pen += (StartLineLimit - width - 2 * units) * 128;
    if (opcode == OpAlignRight) pen += (StartLineLimit - width - 2 * units) * 256;
    const auto outside = [](int64_t x, int ink) { return x < 0 || x + ink > PageWidth; };
    for (size_t index : line) {
      const Item& item = items_[index];
      if (!item.ruby) {
        if (item.glyphCount > 0 && outside(pen / 256, metrics_[item.glyphsBegin].InkWidth))
          return OffPageItem{index};
        pen += int64_t{item.width} * 256 + gap;
        continue;
      }
      int64_t span = 0;
      for (const GlyphMetrics& glyph : Glyphs(item)) {
        if (outside(pen / 256, glyph.InkWidth)) return OffPageItem{index};
        pen += int64_t{glyph.Advance} * 256 + gap;
        span += int64_t{glyph.Advance} * 256 + gap;
      }
      span -= gap;
      int64_t readingWidth = 0;
      for (const GlyphMetrics& glyph : Reading(item)) readingWidth += glyph.Advance + 1;
      int64_t x = pen - span / 2 - (readingWidth * 256) / 2;
      for (const GlyphMetrics& glyph : Reading(item)) {
        if (outside(x / 256, glyph.InkWidth)) return OffPageItem{index, true};
        x += int64_t{glyph.Advance} * 256 + 256;
      }
    }
    return std::nullopt;
  }

  void ReportOffPage(OffPageItem off) {
    const Item& item = items_[off.index];
    if (tooWide_.count(off.index)) return;
    if (off.reading) {
      errors_.push_back(
          {item.position,
           "this ruby reading is too wide to stay on the page where its base falls; shorten it or "
           "give it a longer base"});
    } else {
      errors_.push_back({item.position, item.ruby ? "this ruby base would run past the edge of the page"
                                                  : "this text would run past the edge of the page"});
    }
  }

  std::vector<Item> items_;
  const std::vector<GlyphMetrics>& metrics_;
  std::optional<Alignment> alignment_;
  int memoAdvance_;
  std::vector<SourceError>& errors_;
  std::vector<bool> dropped_;
  std::vector<bool> holdsLineOpen_;
  std::set<size_t> tooWide_;  // ruby bases reported as wider than a line
  std::set<std::pair<size_t, size_t>> rubySplits_;
  std::vector<uint8_t> breakBefore_;
  std::vector<std::optional<PlacedLine>> lineAfter_;
  std::vector<PlacedLine> lineBefore_;
  PlacedLine lastLine_;
  std::vector<size_t> pending_;
  int lineWidth_ = 0;
  std::optional<size_t> rubyPending_;
  bool endsWithItems_ = false;
};

bool IsKana(char32_t c) {
  return (c >= U'\u3041' && c <= U'\u309F') || (c >= U'\u30A0' && c <= U'\u30FF');
}

// The warning for two ruby groups split onto two lines: where the text
// between them is kana (or nothing) and the whole fits one group, the group
// that keeps the line whole.
SourceError RubySplitWarning(const std::vector<Instruction>& code, size_t first, size_t second) {
  std::u32string base = code[first].Base;
  std::u32string reading = code[first].Reading;
  bool joinable = true;
  for (size_t i = first + 1; i < second && joinable; ++i) {
    const Instruction& between = code[i];
    if (between.Kind == InstructionKind::Glyph && IsKana(between.Character)) {
      base += between.Character;
      reading += between.Character;
    } else if (IsLayoutItem(between.Kind)) {
      joinable = false;
    }
  }
  base += code[second].Base;
  reading += code[second].Reading;
  joinable &=
      base.size() <= static_cast<size_t>(RubyCapacity) && reading.size() <= static_cast<size_t>(RubyCapacity);
  std::string message =
      "this line is split before this ruby group: a line shows only one ruby group, and the line already has "
      "one; to keep it on one line, ";
  if (joinable) {
    message +=
        "write the two as one group, as in ｜" + EncodeUtf8(base) + "《" + EncodeUtf8(reading) + "》, ";
  }
  message += "or give only one of them a reading";
  return {code[second].Position, message};
}

Item MakeItem(const Instruction& instruction, size_t code, const MetricsLookup& metrics,
              GlyphMetrics memoGlyph, std::vector<GlyphMetrics>& pool) {
  Item item;
  item.code = code;
  item.position = instruction.Position;
  item.units = 1;
  switch (instruction.Kind) {
    case InstructionKind::Glyph: {
      const GlyphMetrics glyph = metrics({instruction.Character, GlyphSize::Text});
      item.width = glyph.Advance;
      item.addedWidth = glyph.Advance + 2;
      item.rows = glyph.Rows;
      item.extent = glyph.Offset + glyph.Rows;
      item.flags = BreakFlagsFor(instruction.Character);
      item.joinsPrevious = instruction.JoinsPrevious;
      item.glyphsBegin = static_cast<uint32_t>(pool.size());
      item.glyphCount = 1;
      pool.push_back(glyph);
      break;
    }
    case InstructionKind::Space:
      item.width = SpaceWidth;
      item.space = true;
      break;
    case InstructionKind::Ruby:
      item.ruby = true;
      item.units = static_cast<int>(instruction.Base.size());
      item.glyphsBegin = static_cast<uint32_t>(pool.size());
      item.glyphCount = static_cast<uint32_t>(instruction.Base.size());
      for (char32_t c : instruction.Base) {
        const GlyphMetrics glyph = metrics({c, GlyphSize::Text});
        item.width += glyph.Advance;
        item.addedWidth += glyph.Advance + 2;
        item.rows = std::max(item.rows, glyph.Rows);
        item.extent = std::max(item.extent, glyph.Offset + glyph.Rows);
        pool.push_back(glyph);
      }
      item.readingBegin = static_cast<uint32_t>(pool.size());
      item.readingCount = static_cast<uint32_t>(instruction.Reading.size());
      for (char32_t c : instruction.Reading) pool.push_back(metrics({c, GlyphSize::Ruby}));
      break;
    case InstructionKind::MemoList:
      item.memo = true;
      item.rows = memoGlyph.Rows;
      item.extent = memoGlyph.Offset + memoGlyph.Rows;
      break;
    default:
      break;
  }
  return item;
}

}  // namespace

void BreakLines(BlockProgram& program, const MetricsLookup& metrics, GlyphMetrics memoGlyph,
                std::vector<SourceError>& errors, std::vector<SourceError>& warnings) {
  std::vector<Instruction> out;
  out.reserve(program.Code.size() + program.Code.size() / 8);
  // Each instruction moves into the new code once its paragraph is broken.
  std::vector<Instruction>& code = program.Code;
  // Scratch for every paragraph, kept between them.
  std::vector<int> itemAt;
  std::vector<GlyphMetrics> pool;
  size_t begin = 0;
  while (begin < code.size()) {
    size_t end = begin;
    while (end < code.size() && !IsSegmentEnd(code[end])) ++end;

    std::vector<Item> items;
    items.reserve(end - begin);
    itemAt.assign(end - begin, -1);
    pool.clear();
    for (size_t i = begin; i < end; ++i) {
      if (!IsLayoutItem(code[i].Kind)) continue;
      itemAt[i - begin] = static_cast<int>(items.size());
      items.push_back(MakeItem(code[i], i, metrics, memoGlyph, pool));
    }
    std::optional<Alignment> alignment;
    if (end < code.size() && code[end].Kind == InstructionKind::LineBreak && code[end].Number >= 0) {
      alignment = static_cast<Alignment>(code[end].Number);
    }
    SegmentBreaker breaker(std::move(items), pool, alignment, memoGlyph.Advance, errors);
    breaker.Run();
    for (const auto& [first, second] : breaker.RubySplits())
      warnings.push_back(RubySplitWarning(code, breaker.CodeOf(first), breaker.CodeOf(second)));

    for (size_t i = begin; i < end; ++i) {
      const int item = itemAt[i - begin];
      if (item >= 0) {
        const auto index = static_cast<size_t>(item);
        if (const uint8_t opcode = breaker.BreakBefore(index)) {
          Instruction align;
          align.Kind = InstructionKind::Align;
          align.Opcode = opcode;
          align.Position = code[i].Position;
          align.Lines.push_back(breaker.LineBefore(index));
          out.push_back(align);
        }
        if (breaker.Dropped(index)) continue;
        out.push_back(std::move(code[i]));
        if (const auto& line = breaker.LineAfter(index)) out.back().Lines.push_back(*line);
        if (breaker.HoldsLineOpen(index)) {
          Instruction space;
          space.Kind = InstructionKind::Space;
          space.Position = code[i].Position;
          out.push_back(space);
        }
        continue;
      }
      out.push_back(std::move(code[i]));
    }
    if (end < code.size()) {
      Instruction& last = code[end];
      if (last.Kind == InstructionKind::LineBreak) {
        if (breaker.EndsWithItems()) {
          Instruction align;
          align.Kind = InstructionKind::Align;
          align.Opcode = breaker.EndOpcode();
          align.Position = last.Position;
          align.Lines.push_back(breaker.LastLine());
          out.push_back(align);
        }
      } else {
        out.push_back(std::move(last));
      }
    }
    begin = end + 1;
  }
  program.Code = std::move(out);
}

}  // namespace washi::scene
