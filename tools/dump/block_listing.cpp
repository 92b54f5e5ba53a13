/*
 * Turns a compiled block into a text listing, one line per instruction, and gathers the problems
 * found along the way. A Lister makes two passes over the same bytes with Decode. Scan records
 * where each instruction starts, reads the legend from the first skip-data payload that holds one,
 * and names every offset target. Run then prints using those names, and finally checks that each
 * named target lands on an instruction start. Problems are complete only after Run, so
 * TakeProblems must follow it.
 */
#include "tools/dump/block_listing.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "format/block_legend.h"
#include "format/byte_order.h"
#include "format/glyph_record.h"
#include "format/limits.h"
#include "format/opcodes.h"
#include "format/page.h"
#include "format/picture_record.h"

namespace washi {

namespace {

// mingw's printf checks know Microsoft's C library; the formats here are
// the standard ones its C++ runtime provides.
#if defined(__MINGW32__)
#define WASHI_PRINTF_FORMAT gnu_printf
#else
#define WASHI_PRINTF_FORMAT printf
#endif
// The attribute lets the compiler check each call's arguments against its format string, as it
// does for printf.
std::string Format(const char* format, ...) __attribute__((format(WASHI_PRINTF_FORMAT, 1, 2)));
std::string Format(const char* format, ...) {
  // vsnprintf cuts off text longer than 511 characters and always ends the buffer with a zero.
  char buffer[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return buffer;
}

// One decoded instruction. `length` is how far the listing moves on.
struct Decoded {
  size_t at = 0;
  // One byte by default, so an unknown byte or a glyph list with no glyphs still moves the listing
  // on.
  size_t length = 1;
  const OpcodeInfo* info = nullptr;  // null: a GlyphRef, or not an instruction
  bool glyphRef = false;
  bool truncated = false;
  size_t needed = 0;  // bytes the instruction needs when truncated
  // The offset operand: a jump target, a glyph record or a picture record.
  uint32_t target = 0;
  uint32_t value = 0;
  uint16_t x = 0;
  uint16_t y = 0;
  uint8_t step = 0;
  uint8_t layer = 0;
  std::vector<uint32_t> list;
  // OpSkipData
  size_t dataBegin = 0;
  size_t dataEnd = 0;
  // shortSkip and pastEnd mark a skip length the player cannot follow as written; dataBegin and
  // dataEnd then bound only what the listing shows as the payload.
  bool shortSkip = false;
  bool pastEnd = false;
};

class Lister {
 public:
  Lister(std::span<const uint8_t> bytes, const ListingOptions& options) : bytes_(bytes), options_(options) {}

  std::string Run() {
    Scan();
    std::string size = Format("; block of %zu bytes", bytes_.size());
    if (bytes_.size() > BlockBufferSize) {
      size += Format(", larger than the player's %u-byte block buffer", unsigned{BlockBufferSize});
    }
    Line(size);
    if (legendFound_) {
      Line(Format("; legend: %zu glyphs, %zu labels, %zu pictures", glyphNames_.size(), labelNames_.size(),
                  pictureNames_.size()));
    } else {
      Line("; no legend: glyphs are shown as ink previews");
    }
    if (bytes_.empty()) {
      Line("; the block is empty: the player would find no instruction in it");
      Problem("it is empty");
    }
    size_t at = 0;
    // Stops after the first instruction that runs past the end, since nothing after it starts at a
    // known place.
    while (at < bytes_.size()) {
      const Decoded decoded = Decode(at);
      PrintLabelsAt(at);
      Print(decoded);
      if (decoded.truncated || decoded.pastEnd) break;
      at += decoded.length;
    }
    // Targets past the block's end are left out here; LabelName marks those as outside the block
    // instead.
    for (const auto& [offset, name] : targets_) {
      if (!starts_.count(offset) && offset < bytes_.size()) {
        Line(Format("; %s points inside an instruction, at %06x", name.c_str(), offset));
        Problem(Format("%s points inside an instruction, at %06x", name.c_str(), offset));
      }
    }
    return out_;
  }

  std::vector<std::string> TakeProblems() { return std::move(problems_); }

 private:
  void Problem(const std::string& sentence) { problems_.push_back(sentence); }

  // Written as count <= size - at so that a huge count cannot overflow at + count; at is checked
  // first so the subtraction cannot wrap.
  bool Has(size_t at, size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
  uint8_t U8(size_t at) const { return bytes_[at]; }
  uint32_t Be24(size_t at) const { return ReadBe24(&bytes_[at]); }
  uint16_t Le16(size_t at) const { return ReadLe16(&bytes_[at]); }
  uint16_t Be16(size_t at) const { return ReadBe16(&bytes_[at]); }

  void Line(const std::string& text) {
    out_ += text;
    out_ += '\n';
  }

  // Decodes the instruction at `at` without changing the Lister, so Scan and Run see the same
  // lengths. `at` must lie inside the block.
  Decoded Decode(size_t at) const {
    Decoded d;
    d.at = at;
    const uint8_t opcode = U8(at);
    // need(count) checks that an instruction of count bytes fits; if it does, count becomes the
    // length, otherwise the instruction is marked truncated along with the count it wanted.
    auto need = [&](size_t count) {
      if (Has(at, count)) {
        d.length = count;
        return true;
      }
      d.truncated = true;
      d.needed = count;
      return false;
    };
    if (opcode >= FirstGlyphRefByte) {
      d.glyphRef = true;
      if (need(GlyphRefBytes)) d.target = ReadGlyphRef(&bytes_[at]);
      return d;
    }
    d.info = FindOpcode(opcode);
    // An unknown byte keeps length 1 and a null info; Print decides whether it counts as a
    // problem.
    if (!d.info) return d;
    const size_t operands = at + 1;
    const size_t fixed = 1 + FixedOperandBytes(d.info->Operands);
    switch (d.info->Operands) {
      case OperandShape::None:
        break;
      case OperandShape::Byte:
        if (need(fixed)) d.value = U8(operands);
        break;
      case OperandShape::Be16:
        if (need(fixed)) d.value = Be16(operands);
        break;
      case OperandShape::Offset:
        if (need(fixed)) d.target = ReadOffset(&bytes_[operands]);
        break;
      case OperandShape::Picture:
        if (need(fixed)) {
          d.target = ReadOffset(&bytes_[operands + PictureOperandRecord]);
          d.x = Le16(operands + PictureOperandX);
          d.y = Le16(operands + PictureOperandY);
          d.step = U8(operands + PictureOperandStep);
          d.layer = U8(operands + PictureOperandLayer);
        }
        break;
      // The list is every GlyphRef that follows, so its length is found by walking. A byte below
      // FirstGlyphRefByte ends the list and belongs to the next instruction.
      case OperandShape::GlyphList: {
        size_t next = operands;
        while (next < bytes_.size() && U8(next) >= FirstGlyphRefByte) {
          if (!Has(next, GlyphRefBytes)) {
            d.truncated = true;
            // needed is counted from the opcode, matching the other truncated messages.
            d.needed = next + GlyphRefBytes - at;
            return d;
          }
          d.list.push_back(ReadGlyphRef(&bytes_[next]));
          next += GlyphRefBytes;
        }
        d.length = next - at;
        break;
      }
      case OperandShape::SkipData:
        if (need(fixed)) {
          // The length counts from the byte after the opcode: a length of 20 at 000100 gives data
          // ending at 000115 and a listing step of 21.
          d.value = ReadOffset(&bytes_[operands]);
          d.dataBegin = at + fixed;
          if (d.value < OffsetBytes) {
            // The player would move back into the length itself; the listing
            // goes on after it.
            d.shortSkip = true;
            d.dataEnd = at + fixed;
          } else if (at + 1 + d.value > bytes_.size()) {
            d.pastEnd = true;
            d.dataEnd = bytes_.size();
            d.length = bytes_.size() - at;
          } else {
            d.dataEnd = at + 1 + d.value;
            d.length = 1 + d.value;
          }
        }
        break;
      case OperandShape::GlyphRecord:
        // The header is checked first so that its two size bytes can be read; the second need then
        // replaces the length with the whole record's size.
        if (need(fixed)) need(GlyphRecordSize(U8(at + GlyphBytesPerRowByte), U8(at + GlyphRowsByte)));
        break;
    }
    return d;
  }

  // First pass: the legend and every offset the script names.
  void Scan() {
    size_t at = 0;
    while (at < bytes_.size()) {
      const Decoded d = Decode(at);
      starts_.insert(at);
      if (d.truncated) break;
      // Every skip-data payload is tried until one reads as a legend; a short skip has no payload
      // to try.
      if (d.info && d.info->Operands == OperandShape::SkipData && !legendFound_ && !d.shortSkip) {
        ReadLegend(bytes_.subspan(d.dataBegin, d.dataEnd - d.dataBegin));
      }
      // Picture targets let PrintSkipData recognise picture records that the legend does not name.
      if (d.info && d.info->Value == OpPicture) pictureTargets_.insert(d.target);
      if (d.info && d.info->Operands == OperandShape::Offset) {
        // A target the legend has not named gets a name from its offset, such as L000120 for
        // 0x120; a legend read later overwrites it, because ReadLegend assigns without checking.
        if (!labelNames_.count(d.target)) labelNames_[d.target] = Format("L%06x", d.target);
      }
      if (d.pastEnd) break;
      at += d.length;
    }
    // targets_ is filled only after the whole pass, so the names Run checks include those from a
    // late legend.
    for (const auto& [offset, name] : labelNames_) targets_[offset] = "*" + name;
  }

  void ReadLegend(std::span<const uint8_t> payload) {
    const std::optional<std::vector<LegendEntry>> entries = ReadBlockLegend(payload);
    if (!entries) return;
    legendFound_ = true;
    for (const LegendEntry& entry : *entries) {
      if (entry.Tag == LegendGlyph) glyphNames_[entry.Offset] = {entry.Text, entry.Size};
      if (entry.Tag == LegendLabel) labelNames_[entry.Offset] = entry.Text;
      if (entry.Tag == LegendPicture) pictureNames_[entry.Offset] = entry.Text;
    }
  }

  void PrintLabelsAt(size_t at) {
    const auto it = labelNames_.find(static_cast<uint32_t>(at));
    if (it != labelNames_.end()) Line("*" + it->second);
  }

  // Always shows the hex offset, followed by the label name when there is one.
  std::string LabelName(uint32_t target) const {
    const auto it = labelNames_.find(target);
    std::string text = Format("@%06x", target);
    if (it != labelNames_.end()) text += " *" + it->second;
    if (target >= bytes_.size()) text += " (outside the block)";
    return text;
  }

  // A target counts as a glyph only when an OpSkipGlyph byte sits there and the whole record,
  // sized from its own header, fits in the block.
  bool IsGlyphRecord(uint32_t at) const {
    return Has(at, GlyphRecordHeaderBytes) && U8(at) == OpSkipGlyph &&
           Has(at, GlyphRecordSize(U8(at + GlyphBytesPerRowByte), U8(at + GlyphRowsByte)));
  }

  // How a GlyphRef target reads: the character, or the glyph's size.
  std::string GlyphName(uint32_t target) const {
    if (!IsGlyphRecord(target)) {
      return Format("@%06x %s", target,
                    target >= bytes_.size() ? "(outside the block)" : "(not a glyph record)");
    }
    const auto it = glyphNames_.find(target);
    if (it != glyphNames_.end()) return "'" + it->second.first + "'";
    // Each ink byte holds two pixels, so the width is twice the bytes per row: 6 bytes by 12 rows
    // shows as glyph 12x12.
    return Format("@%06x (glyph %dx%d)", target, U8(target + GlyphBytesPerRowByte) * 2,
                  U8(target + GlyphRowsByte));
  }

  // Six hex digits of offset, then the name padded to 15 columns, so the operands line up.
  std::string Head(const Decoded& d, const char* name) const { return Format("%06zx  %-15s", d.at, name); }

  void Print(const Decoded& d) {
    if (d.glyphRef) {
      if (d.truncated) {
        Line(Head(d, "GlyphRef") + Format("(truncated: it needs 3 bytes, %zu remain)", bytes_.size() - d.at));
        Problem(Format("the block ends inside the glyph reference at %06zx", d.at));
      } else {
        // The offset is added only when the character is shown, because GlyphName already prints
        // it otherwise.
        const bool known = glyphNames_.count(d.target) && IsGlyphRecord(d.target);
        Line(Head(d, "GlyphRef") + GlyphName(d.target) + (known ? Format("  @%06x", d.target) : ""));
      }
      return;
    }
    if (!d.info) {
      const uint8_t value = U8(d.at);
      // NeverExecutedOpcode is listed but not counted as a problem.
      if (value != NeverExecutedOpcode)
        Problem(Format("byte %d at %06zx is not an instruction", value, d.at));
      Line(Head(d, "??") +
           (value == NeverExecutedOpcode
                ? std::string("byte 3: reserved, the player stops before it")
                : Format("byte %d: not an instruction (the player shows 無効命令発見%d and halts)", value,
                         value)));
      return;
    }
    if (d.truncated) {
      Line(Head(d, d.info->Name) +
           Format("(truncated: it needs %zu bytes, %zu remain)", d.needed, bytes_.size() - d.at));
      Problem(Format("the block ends inside the %s at %06zx", d.info->Name, d.at));
      return;
    }
    const std::string head = Head(d, d.info->Name);
    switch (d.info->Operands) {
      case OperandShape::None:
        Line(head);
        break;
      case OperandShape::Byte:
      case OperandShape::Be16:
        Line(head + std::to_string(d.value));
        break;
      case OperandShape::Offset:
        Line(head + LabelName(d.target));
        break;
      case OperandShape::Picture: {
        std::string text = Format("@%06x", d.target);
        const auto name = pictureNames_.find(d.target);
        if (name != pictureNames_.end()) text += " \"" + name->second + "\"";
        if (d.target >= bytes_.size()) text += " (outside the block)";
        text += Format("  x %u  y %u  step %u  layer %u", d.x, d.y, d.step, d.layer);
        if (d.layer >= PictureLayerCount) {
          text += Format(" (there are only layers 0 to %d)", PictureLayerCount - 1);
        }
        Line(head + text);
        break;
      }
      case OperandShape::GlyphList: {
        std::string text;
        bool allKnown = true;
        // The list is shown as one quoted string only when every glyph has a legend name and is a
        // real record; a single unknown glyph switches the whole list to per-glyph names.
        for (uint32_t target : d.list) {
          const auto it = glyphNames_.find(target);
          if (it == glyphNames_.end() || !IsGlyphRecord(target)) {
            allKnown = false;
            break;
          }
          text += it->second.first;
        }
        if (d.list.empty()) {
          text = "(no glyphs)";
        } else if (!allKnown) {
          text.clear();
          for (uint32_t target : d.list) text += GlyphName(target) + " ";
          // Drops the trailing space; the list cannot be empty on this branch.
          text.pop_back();
        } else {
          text = "'" + text + "'";
        }
        if (d.list.size() > static_cast<size_t>(RubyCapacity))
          text += Format("  (%zu glyphs: the player keeps %d)", d.list.size(), RubyCapacity);
        Line(head + text);
        break;
      }
      case OperandShape::SkipData:
        PrintSkipData(d, head);
        break;
      case OperandShape::GlyphRecord:
        PrintGlyphRecord(d, head);
        break;
    }
  }

  // Classifies the payload in this order: a legend, then a picture record (one that an OpPicture
  // points at or that the legend names), otherwise plain data.
  void PrintSkipData(const Decoded& d, const std::string& head) {
    std::string text = Format("length %u", d.value);
    if (d.shortSkip) {
      Line(head + text + " (below 3: the player would step back into the length)");
      Problem(Format("the data length at %06zx is below 3", d.at));
      return;
    }
    const size_t size = d.dataEnd - d.dataBegin;
    const std::span<const uint8_t> payload = bytes_.subspan(d.dataBegin, size);
    if (d.pastEnd) {
      text += Format(" (runs past the end of the block; %zu bytes remain)", size);
      Problem(Format("the data at %06zx runs past the end of the block", d.at));
    }
    if (ReadBlockLegend(payload)) {
      Line(head + text + "  legend");
    } else if (pictureTargets_.count(static_cast<uint32_t>(d.dataBegin)) ||
               pictureNames_.count(static_cast<uint32_t>(d.dataBegin))) {
      // DescribePicture must run before PrintPalette, because it leaves the picture's colours in
      // usedColours_.
      Line(head + text + "  picture " + DescribePicture(d.dataBegin, d.dataEnd));
      PrintPalette(d.dataBegin);
    } else {
      Line(head + text + Format("  data, %zu bytes", size));
    }
  }

  std::string DescribePicture(size_t record, size_t end) {
    std::string text;
    const auto name = pictureNames_.find(static_cast<uint32_t>(record));
    if (name != pictureNames_.end()) text += "\"" + name->second + "\" ";
    // The header must fit both in the block and before this skip-data's end.
    if (!Has(record, PictureHeaderBytes) || record + PictureHeaderBytes > end)
      return text + "(shorter than a picture header)";
    const auto width = static_cast<int16_t>(Le16(record + PictureWidthField));
    const auto height = static_cast<int16_t>(Le16(record + PictureHeightField));
    text += Format("%d x %d", width, height);
    // Follow the run codes until they cover the picture or the data ends.
    const long pixels = long{std::max<int16_t>(width, 0)} * std::max<int16_t>(height, 0);
    std::set<int> colours;
    long covered = 0;
    size_t at = record + PictureHeaderBytes;
    while (covered < pixels && at < end) {
      const uint8_t code = U8(at++);
      // Code 0 starts a long run: the next byte n covers n+1 pixels, so 0 followed by 9 covers 10.
      // A 0 at the very end has no count byte and stops the walk.
      if (code == 0) {
        if (at >= end) break;
        covered += long{U8(at++)} + 1;
      } else {
        // Otherwise the top two bits give a run of 1 to 4 and the low six bits give the colour:
        // 0x85 covers 3 pixels of colour 5. Colour 0 is not counted as ink.
        covered += (code >> 6) + 1;
        if (code & 63) colours.insert(code & 63);
      }
    }
    const size_t codeBytes = at - (record + PictureHeaderBytes);
    text += Format(", %zu ink colours, %zu code bytes", colours.size(), codeBytes);
    if (covered < pixels) text += Format(" (the codes end after %ld of %ld pixels)", covered, pixels);
    if (codeBytes > PictureRunBytes) {
      text += Format(" (more than the player's %u code bytes)", unsigned{PictureRunBytes});
    }
    if (width > PageWidth) text += " (wider than the page)";
    // Kept for PrintPalette, which runs next.
    usedColours_ = colours;
    return text;
  }

  void PrintPalette(size_t record) {
    if (!Has(record, PictureHeaderBytes) || usedColours_.empty()) return;
    std::string text = "        palette (ink taken from white, red green blue):";
    int count = 0;
    for (int index : usedColours_) {
      // Palette words are two bytes each, indexed by colour number starting at
      // PicturePaletteField.
      const uint16_t word = Le16(record + PicturePaletteField + 2 * static_cast<size_t>(index));
      // The first pass prints the heading alone; after that, six colours go on each line.
      if (count++ % 6 == 0) {
        Line(text);
        text = "         ";
      }
      text += Format(" %2d:%02x%02x%02x", index, PaletteInk(word, PaletteRedShift),
                     PaletteInk(word, PaletteGreenShift), PaletteInk(word, PaletteBlueShift));
    }
    Line(text);
  }

  void PrintGlyphRecord(const Decoded& d, const std::string& head) {
    const uint8_t flags = U8(d.at + GlyphBreakFlagsByte);
    const uint8_t advance = U8(d.at + GlyphAdvanceByte);
    const uint8_t perRow = U8(d.at + GlyphBytesPerRowByte);
    const uint8_t rows = U8(d.at + GlyphRowsByte);
    const uint8_t offset = U8(d.at + GlyphVerticalOffsetByte);
    std::string text;
    const auto it = glyphNames_.find(static_cast<uint32_t>(d.at));
    const bool known = it != glyphNames_.end();
    if (known) text += Format("'%s' %dpx  ", it->second.first.c_str(), it->second.second);
    // Shifting the offset byte right by one drops its low bit from the rows-down count.
    text += Format("advance %u, %u bytes x %u rows, %u rows down", advance, perRow, rows, offset >> 1);
    if (flags & MayNotStartLine) text += ", may not start a line";
    if (flags & MayNotEndLine) text += ", may not end a line";
    if (GlyphRecordSize(perRow, rows) > MemoSlotSize) {
      text += Format(" (over %u bytes: too big for a memo slot)", unsigned{MemoSlotSize});
    }
    Line(head + text);
    // Glyphs without a legend character are always drawn so that the listing shows what they look
    // like; other glyphs are drawn only when previews are asked for.
    if (!known || options_.Previews) {
      static const char kShades[] = " .:-=+*#%@";
      for (size_t row = 0; row < rows; ++row) {
        std::string line = "        |";
        for (size_t column = 0; column < perRow; ++column) {
          const uint8_t ink = U8(d.at + GlyphRecordHeaderBytes + row * perRow + column);
          // Low nibble first, then high, mapping ink 0..15 onto ten shades: 15 gives '@', and 8
          // gives 8*9/15 = 4, which is '='.
          line += kShades[(ink & 15) * 9 / 15];
          line += kShades[(ink >> 4) * 9 / 15];
        }
        Line(line + "|");
      }
    }
  }

  // The Lister keeps only views of the block and the options, so both must outlive it.
  std::span<const uint8_t> bytes_;
  const ListingOptions& options_;
  std::string out_;
  bool legendFound_ = false;
  // Keyed by offset in the block: the glyph's character and the pixel size it was drawn at.
  std::map<uint32_t, std::pair<std::string, int>> glyphNames_;
  std::map<uint32_t, std::string> labelNames_;
  std::map<uint32_t, std::string> pictureNames_;
  std::set<uint32_t> pictureTargets_;
  // Every offset where Scan decoded an instruction; Run checks label targets against it.
  std::set<size_t> starts_;
  std::map<uint32_t, std::string> targets_;
  std::set<int> usedColours_;
  std::vector<std::string> problems_;
};

}  // namespace

// The problems gathered by Run are dropped here.
std::string ListBlock(std::span<const uint8_t> block, const ListingOptions& options) {
  return Lister(block, options).Run();
}

BlockListing ListBlockWithProblems(std::span<const uint8_t> block, const ListingOptions& options) {
  Lister lister(block, options);
  BlockListing listing;
  listing.Text = lister.Run();
  // Taken after Run, because Run adds problems while it prints.
  listing.Problems = lister.TakeProblems();
  return listing;
}

}  // namespace washi
