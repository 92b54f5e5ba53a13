#include "tools/dump/block_listing.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "tools/blockwriter/block_writer.h"
#include "tools/dump/block_legend.h"

namespace washi {

namespace {

constexpr size_t kBlockBufferSize = 1310720;
constexpr size_t kPictureHeader = 132;
constexpr size_t kPictureRunLimit = 131072;

enum class Operands { None, Byte, Be16, Offset, Picture, GlyphList, SkipData, GlyphRecord };

struct OpcodeInfo {
  uint8_t value;
  const char* name;
  Operands operands;
};

constexpr OpcodeInfo kOpcodes[] = {
    {OpHalt, "OpHalt", Operands::None},
    {OpAlignLeft, "OpAlignLeft", Operands::None},
    {OpAlignJustify, "OpAlignJustify", Operands::None},
    {OpSkipData, "OpSkipData", Operands::SkipData},
    {OpSkipGlyph, "OpSkipGlyph", Operands::GlyphRecord},
    {OpPicture, "OpPicture", Operands::Picture},
    {OpLayerLimit, "OpLayerLimit", Operands::Byte},
    {OpSpace, "OpSpace", Operands::None},
    {OpStop, "OpStop", Operands::None},
    {OpWait, "OpWait", Operands::Be16},
    {OpLabel, "OpLabel", Operands::Offset},
    {OpJump, "OpJump", Operands::Offset},
    {OpSetGroup, "OpSetGroup", Operands::Byte},
    {OpPlayTrack, "OpPlayTrack", Operands::Byte},
    {OpResetTimer, "OpResetTimer", Operands::None},
    {OpLoopTrack, "OpLoopTrack", Operands::Byte},
    {OpClickTarget, "OpClickTarget", Operands::Offset},
    {OpAlignCentre, "OpAlignCentre", Operands::None},
    {OpAlignRight, "OpAlignRight", Operands::None},
    {OpRubyBase, "OpRubyBase", Operands::GlyphList},
    {OpNop, "OpNop", Operands::None},
    {OpModeTimed, "OpModeTimed", Operands::None},
    {OpModeStill, "OpModeStill", Operands::None},
    {OpModeMemo, "OpModeMemo", Operands::None},
    {OpModeNormal, "OpModeNormal", Operands::None},
    {OpChangeBlock, "OpChangeBlock", Operands::Byte},
    {OpResumeBlock, "OpResumeBlock", Operands::None},
    {OpSaveMemos, "OpSaveMemos", Operands::None},
    {OpRubyText, "OpRubyText", Operands::GlyphList},
    {OpMemoPageA, "OpMemoPageA", Operands::None},
    {OpMemoPageB, "OpMemoPageB", Operands::None},
};

const OpcodeInfo* FindOpcode(uint8_t value) {
  for (const OpcodeInfo& info : kOpcodes) {
    if (info.value == value) return &info;
  }
  return nullptr;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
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
  size_t length = 1;
  const OpcodeInfo* info = nullptr;  // null: a GlyphRef, or not an instruction
  bool glyphRef = false;
  bool truncated = false;
  size_t needed = 0;  // bytes the instruction needs when truncated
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
  bool shortSkip = false;
  bool pastEnd = false;
};

class Lister {
 public:
  Lister(std::span<const uint8_t> bytes, const ListingOptions& options) : bytes_(bytes), options_(options) {}

  std::string Run() {
    Scan();
    Line(Format(
        "; block of %zu bytes%s", bytes_.size(),
        bytes_.size() > kBlockBufferSize ? ", larger than the player's 1310720-byte block buffer" : ""));
    if (legendFound_) {
      Line(Format("; legend: %zu glyphs, %zu labels, %zu pictures", glyphNames_.size(), labelNames_.size(),
                  pictureNames_.size()));
    } else {
      Line("; no legend: glyphs are shown as ink previews");
    }
    if (bytes_.empty()) Line("; the block is empty: the player would find no instruction in it");
    size_t at = 0;
    while (at < bytes_.size()) {
      const Decoded decoded = Decode(at);
      PrintLabelsAt(at);
      Print(decoded);
      if (decoded.truncated || decoded.pastEnd) break;
      at += decoded.length;
    }
    for (const auto& [offset, name] : targets_) {
      if (!starts_.count(offset) && offset < bytes_.size()) {
        Line(Format("; %s points inside an instruction, at %06x", name.c_str(), offset));
      }
    }
    return out_;
  }

 private:
  bool Has(size_t at, size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
  uint8_t U8(size_t at) const { return bytes_[at]; }
  uint32_t Be24(size_t at) const {
    return (uint32_t{bytes_[at]} << 16) | (uint32_t{bytes_[at + 1]} << 8) | bytes_[at + 2];
  }
  uint16_t Le16(size_t at) const { return static_cast<uint16_t>(bytes_[at] | (bytes_[at + 1] << 8)); }
  uint16_t Be16(size_t at) const { return static_cast<uint16_t>((bytes_[at] << 8) | bytes_[at + 1]); }

  void Line(const std::string& text) {
    out_ += text;
    out_ += '\n';
  }

  Decoded Decode(size_t at) const {
    Decoded d;
    d.at = at;
    const uint8_t opcode = U8(at);
    auto need = [&](size_t count) {
      if (Has(at, count)) {
        d.length = count;
        return true;
      }
      d.truncated = true;
      d.needed = count;
      return false;
    };
    if (opcode >= 128) {
      d.glyphRef = true;
      if (need(3)) d.target = ((opcode & 0x7Fu) << 16) | (uint32_t{U8(at + 1)} << 8) | U8(at + 2);
      return d;
    }
    d.info = FindOpcode(opcode);
    if (!d.info) return d;
    switch (d.info->operands) {
      case Operands::None:
        break;
      case Operands::Byte:
        if (need(2)) d.value = U8(at + 1);
        break;
      case Operands::Be16:
        if (need(3)) d.value = Be16(at + 1);
        break;
      case Operands::Offset:
        if (need(4)) d.target = Be24(at + 1);
        break;
      case Operands::Picture:
        if (need(10)) {
          d.target = Be24(at + 1);
          d.x = Le16(at + 4);
          d.y = Le16(at + 6);
          d.step = U8(at + 8);
          d.layer = U8(at + 9);
        }
        break;
      case Operands::GlyphList: {
        size_t next = at + 1;
        while (next < bytes_.size() && U8(next) >= 128) {
          if (!Has(next, 3)) {
            d.truncated = true;
            d.needed = next + 3 - at;
            return d;
          }
          d.list.push_back(((U8(next) & 0x7Fu) << 16) | (uint32_t{U8(next + 1)} << 8) | U8(next + 2));
          next += 3;
        }
        d.length = next - at;
        break;
      }
      case Operands::SkipData:
        if (need(4)) {
          d.value = Be24(at + 1);
          d.dataBegin = at + 4;
          if (d.value < 3) {
            // The player would move back into the length itself; the listing
            // goes on after it.
            d.shortSkip = true;
            d.dataEnd = at + 4;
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
      case Operands::GlyphRecord:
        if (need(6)) need(6 + size_t{U8(at + 3)} * U8(at + 4));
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
      if (d.info && d.info->operands == Operands::SkipData && !legendFound_ && !d.shortSkip) {
        ReadLegend(bytes_.subspan(d.dataBegin, d.dataEnd - d.dataBegin));
      }
      if (d.info && d.info->value == OpPicture) pictureTargets_.insert(d.target);
      if (d.info && d.info->operands == Operands::Offset) {
        if (!labelNames_.count(d.target)) labelNames_[d.target] = Format("L%06x", d.target);
      }
      if (d.pastEnd) break;
      at += d.length;
    }
    for (const auto& [offset, name] : labelNames_) targets_[offset] = "*" + name;
  }

  void ReadLegend(std::span<const uint8_t> payload) {
    const std::optional<std::vector<LegendEntry>> entries = ReadBlockLegend(payload);
    if (!entries) return;
    legendFound_ = true;
    for (const LegendEntry& entry : *entries) {
      if (entry.Tag == 'G') glyphNames_[entry.Offset] = {entry.Text, entry.Size};
      if (entry.Tag == 'L') labelNames_[entry.Offset] = entry.Text;
      if (entry.Tag == 'P') pictureNames_[entry.Offset] = entry.Text;
    }
  }

  void PrintLabelsAt(size_t at) {
    const auto it = labelNames_.find(static_cast<uint32_t>(at));
    if (it != labelNames_.end()) Line("*" + it->second);
  }

  std::string LabelName(uint32_t target) const {
    const auto it = labelNames_.find(target);
    std::string text = Format("@%06x", target);
    if (it != labelNames_.end()) text += " *" + it->second;
    if (target >= bytes_.size()) text += " (outside the block)";
    return text;
  }

  bool IsGlyphRecord(uint32_t at) const {
    return Has(at, 6) && U8(at) == OpSkipGlyph && Has(at, 6 + size_t{U8(at + 3)} * U8(at + 4));
  }

  // How a GlyphRef target reads: the character, or the glyph's size.
  std::string GlyphName(uint32_t target) const {
    if (!IsGlyphRecord(target)) {
      return Format("@%06x %s", target,
                    target >= bytes_.size() ? "(outside the block)" : "(not a glyph record)");
    }
    const auto it = glyphNames_.find(target);
    if (it != glyphNames_.end()) return "'" + it->second.first + "'";
    return Format("@%06x (glyph %dx%d)", target, U8(target + 3) * 2, U8(target + 4));
  }

  std::string Head(const Decoded& d, const char* name) const { return Format("%06zx  %-15s", d.at, name); }

  void Print(const Decoded& d) {
    if (d.glyphRef) {
      if (d.truncated) {
        Line(Head(d, "GlyphRef") + Format("(truncated: it needs 3 bytes, %zu remain)", bytes_.size() - d.at));
      } else {
        const bool known = glyphNames_.count(d.target) && IsGlyphRecord(d.target);
        Line(Head(d, "GlyphRef") + GlyphName(d.target) + (known ? Format("  @%06x", d.target) : ""));
      }
      return;
    }
    if (!d.info) {
      const uint8_t value = U8(d.at);
      Line(Head(d, "??") +
           (value == 3 ? std::string("byte 3: reserved, the player stops before it")
                       : Format("byte %d: not an instruction (the player shows 無効命令発見%d and halts)",
                                value, value)));
      return;
    }
    if (d.truncated) {
      Line(Head(d, d.info->name) +
           Format("(truncated: it needs %zu bytes, %zu remain)", d.needed, bytes_.size() - d.at));
      return;
    }
    const std::string head = Head(d, d.info->name);
    switch (d.info->operands) {
      case Operands::None:
        Line(head);
        break;
      case Operands::Byte:
      case Operands::Be16:
        Line(head + std::to_string(d.value));
        break;
      case Operands::Offset:
        Line(head + LabelName(d.target));
        break;
      case Operands::Picture: {
        std::string text = Format("@%06x", d.target);
        const auto name = pictureNames_.find(d.target);
        if (name != pictureNames_.end()) text += " \"" + name->second + "\"";
        if (d.target >= bytes_.size()) text += " (outside the block)";
        text += Format("  x %u  y %u  step %u  layer %u", d.x, d.y, d.step, d.layer);
        if (d.layer > 3) text += " (there are only layers 0 to 3)";
        Line(head + text);
        break;
      }
      case Operands::GlyphList: {
        std::string text;
        bool allKnown = true;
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
          text.pop_back();
        } else {
          text = "'" + text + "'";
        }
        if (d.list.size() > 32) text += Format("  (%zu glyphs: the player keeps 32)", d.list.size());
        Line(head + text);
        break;
      }
      case Operands::SkipData:
        PrintSkipData(d, head);
        break;
      case Operands::GlyphRecord:
        PrintGlyphRecord(d, head);
        break;
    }
  }

  void PrintSkipData(const Decoded& d, const std::string& head) {
    std::string text = Format("length %u", d.value);
    if (d.shortSkip) {
      Line(head + text + " (below 3: the player would step back into the length)");
      return;
    }
    const size_t size = d.dataEnd - d.dataBegin;
    const std::span<const uint8_t> payload = bytes_.subspan(d.dataBegin, size);
    if (d.pastEnd) text += Format(" (runs past the end of the block; %zu bytes remain)", size);
    if (ReadBlockLegend(payload)) {
      Line(head + text + "  legend");
    } else if (pictureTargets_.count(static_cast<uint32_t>(d.dataBegin)) ||
               pictureNames_.count(static_cast<uint32_t>(d.dataBegin))) {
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
    if (!Has(record, kPictureHeader) || record + kPictureHeader > end)
      return text + "(shorter than a picture header)";
    const auto width = static_cast<int16_t>(Le16(record));
    const auto height = static_cast<int16_t>(Le16(record + 2));
    text += Format("%d x %d", width, height);
    // Follow the run codes until they cover the picture or the data ends.
    const long pixels = long{std::max<int16_t>(width, 0)} * std::max<int16_t>(height, 0);
    std::set<int> colours;
    long covered = 0;
    size_t at = record + kPictureHeader;
    while (covered < pixels && at < end) {
      const uint8_t code = U8(at++);
      if (code == 0) {
        if (at >= end) break;
        covered += long{U8(at++)} + 1;
      } else {
        covered += (code >> 6) + 1;
        if (code & 63) colours.insert(code & 63);
      }
    }
    const size_t codeBytes = at - (record + kPictureHeader);
    text += Format(", %zu ink colours, %zu code bytes", colours.size(), codeBytes);
    if (covered < pixels) text += Format(" (the codes end after %ld of %ld pixels)", covered, pixels);
    if (codeBytes > kPictureRunLimit) text += " (more than the player's 131072 code bytes)";
    if (width > 640) text += " (wider than the page)";
    usedColours_ = colours;
    return text;
  }

  void PrintPalette(size_t record) {
    if (!Has(record, kPictureHeader) || usedColours_.empty()) return;
    std::string text = "        palette (ink taken from white, red green blue):";
    int count = 0;
    for (int index : usedColours_) {
      const uint16_t word = Le16(record + 4 + 2 * static_cast<size_t>(index));
      if (count++ % 6 == 0) {
        Line(text);
        text = "         ";
      }
      text += Format(" %2d:%02x%02x%02x", index, (word & 31) * 8, ((word >> 5) & 31) * 8,
                     ((word >> 10) & 31) * 8);
    }
    Line(text);
  }

  void PrintGlyphRecord(const Decoded& d, const std::string& head) {
    const uint8_t flags = U8(d.at + 1);
    const uint8_t advance = U8(d.at + 2);
    const uint8_t perRow = U8(d.at + 3);
    const uint8_t rows = U8(d.at + 4);
    const uint8_t offset = U8(d.at + 5);
    std::string text;
    const auto it = glyphNames_.find(static_cast<uint32_t>(d.at));
    const bool known = it != glyphNames_.end();
    if (known) text += Format("'%s' %dpx  ", it->second.first.c_str(), it->second.second);
    text += Format("advance %u, %u bytes x %u rows, %u rows down", advance, perRow, rows, offset >> 1);
    if (flags & 1) text += ", may not start a line";
    if (flags & 2) text += ", may not end a line";
    if (6 + size_t{perRow} * rows > 512) text += " (over 512 bytes: too big for a memo slot)";
    Line(head + text);
    if (!known || options_.Previews) {
      static const char kShades[] = " .:-=+*#%@";
      for (size_t row = 0; row < rows; ++row) {
        std::string line = "        |";
        for (size_t column = 0; column < perRow; ++column) {
          const uint8_t ink = U8(d.at + 6 + row * perRow + column);
          line += kShades[(ink & 15) * 9 / 15];
          line += kShades[(ink >> 4) * 9 / 15];
        }
        Line(line + "|");
      }
    }
  }

  std::span<const uint8_t> bytes_;
  const ListingOptions& options_;
  std::string out_;
  bool legendFound_ = false;
  std::map<uint32_t, std::pair<std::string, int>> glyphNames_;
  std::map<uint32_t, std::string> labelNames_;
  std::map<uint32_t, std::string> pictureNames_;
  std::set<uint32_t> pictureTargets_;
  std::set<size_t> starts_;
  std::map<uint32_t, std::string> targets_;
  std::set<int> usedColours_;
};

}  // namespace

std::string ListBlock(std::span<const uint8_t> block, const ListingOptions& options) {
  return Lister(block, options).Run();
}

}  // namespace washi
