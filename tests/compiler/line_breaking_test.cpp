// Compiled pages laid out by the real engine: where the player ends each
// line, and where it draws each glyph, is what a reader sees.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>

#include "engine/engine.h"
#include "format/block_legend.h"
#include "format/opcodes.h"
#include "format/utf8.h"
#include "testing/memory_host.h"
#include "tests/compiler/compiler_fixture.h"
#include "tools/compiler/line_break_rules.h"

namespace washi::testing {
namespace {

struct PlacedGlyph {
  std::string character;
  int size;  // 16 text, 9 ruby
  int x;
  int y;
};

// The first page of a compiled block as the engine lays it out.
class PlayedPage {
 public:
  explicit PlayedPage(const std::string& source) {
    SceneFixture fixture;
    fixture.Block(0, source);
    const scene::CompiledScene compiled = fixture.Compile();
    if (!compiled.Errors.empty()) {
      error = compiled.Errors.front().Text();
      return;
    }
    const std::vector<uint8_t>& block = compiled.Blocks.at(0);
    ReadLegend(block);
    host_.AddBlock(0, block);
    engine_ = std::make_unique<Engine>(host_);
    InitEngine(*engine_, frame_.data(), +1);
    uint8_t buttons = 0;
    StepFrame(*engine_, 0, 0, buttons, 1000);
    const Renderer& render = engine_->Render;
    for (int i = 0; i < render.RunCount; ++i) {
      const GlyphRun& run = render.GlyphRunList[i];
      const auto it = names_.find(run.Bitmap - 3);
      glyphs.push_back({it == names_.end() ? "?" : it->second.first,
                        it == names_.end() ? 0 : it->second.second, run.X, run.Y});
    }
  }

  // The text glyphs line by line (top to bottom), each line in reading order.
  std::vector<std::string> Lines() const {
    std::map<int, std::map<int, std::string>> byLine;
    for (const PlacedGlyph& glyph : glyphs) {
      if (glyph.size == 16) byLine[glyph.y][glyph.x] += glyph.character;
    }
    std::vector<std::string> lines;
    for (const auto& [y, line] : byLine) {
      std::string text;
      for (const auto& [x, character] : line) text += character;
      lines.push_back(text);
    }
    return lines;
  }

  std::string error;
  std::vector<PlacedGlyph> glyphs;

 private:
  void ReadLegend(const std::vector<uint8_t>& block) {
    // The legend is the payload of the block's first instruction.
    const size_t length = ReadOffset(&block[1]);
    const auto entries = ReadBlockLegend(std::span(block).subspan(4, length - 3));
    for (const LegendEntry& entry : *entries) {
      if (entry.Tag == LegendGlyph) names_[entry.Offset] = {entry.Text, entry.Size};
    }
  }

  MemoryHost host_;
  std::unique_ptr<Engine> engine_;
  std::vector<uint8_t> frame_ = std::vector<uint8_t>(PageWidth * PageHeight * 3);
  std::map<uint32_t, std::pair<std::string, int>> names_;
};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

TEST(LineBreakingTest, LatinWordsAreNeverSplitAcrossLines) {
  const std::string sentence =
      "Paper remembers what was written on it long after the ink has dried, and washi remembers longest of "
      "all: "
      "a sheet can outlast the house it was made in.";
  const PlayedPage page(sentence + "\n");
  ASSERT_TRUE(page.error.empty()) << page.error;
  const std::vector<std::string> lines = page.Lines();
  ASSERT_GE(lines.size(), 3u);
  // Each line must be a run of whole words.
  const std::vector<std::string> words = Words(sentence);
  size_t next = 0;
  for (const std::string& line : lines) {
    std::string rest = line;
    while (!rest.empty() && next < words.size() && rest.starts_with(words[next]))
      rest.erase(0, words[next++].size());
    EXPECT_TRUE(rest.empty()) << "a word is split at the end of line \"" << line << "\"";
  }
  EXPECT_EQ(next, words.size());
}

TEST(LineBreakingTest, JapaneseLinesKeepTheBreakRules) {
  const PlayedPage page(
      "「夜が明けるまで、ここで待っていよう。」と彼女は言った。山の向こうから、ゆっくりと光がのぼってくる。"
      "『ほら、見て。』ちいさな声が、ふるえていた。「……うん。」わたしは、うなずいた。\n");
  ASSERT_TRUE(page.error.empty()) << page.error;
  const std::vector<std::string> lines = page.Lines();
  ASSERT_GE(lines.size(), 3u);
  for (const std::string& line : lines) {
    size_t at = 0;
    const char32_t first = DecodeUtf8(line, at);
    char32_t last = first;
    for (at = 0; at < line.size();) last = DecodeUtf8(line, at);
    EXPECT_FALSE(scene::BreakFlagsFor(first) & MayNotStartLine) << "line starts badly: " << line;
    EXPECT_FALSE(scene::BreakFlagsFor(last) & MayNotEndLine) << "line ends badly: " << line;
  }
}

TEST(LineBreakingTest, EveryGlyphOfAPageIsShown) {
  // Forced and flowing breaks alike: nothing is left pending or cut off.
  const std::string text = "ひとつの言葉をひろう。" + std::string("Then another word, and another one. ") +
                           "漢字《かんじ》と平仮名《ひらがな》と片仮名《かたかな》が並ぶ。";
  const PlayedPage page(text + "\n[centre]" + text + "\n");
  ASSERT_TRUE(page.error.empty()) << page.error;
  size_t characters = 0;
  for (const std::string& line : page.Lines()) {
    for (size_t at = 0; at < line.size(); DecodeUtf8(line, at)) ++characters;
  }
  // ひとつの言葉をひろう。 11, the English 30 letters, the ruby sentence 14 base glyphs; twice.
  EXPECT_EQ(characters, 2u * (11 + 30 + 14));
}

TEST(LineBreakingTest, EachRubyIsDrawnOverItsOwnBase) {
  // Several ruby groups close together: the player keeps one pair of ruby
  // lists, so each must be on a line of its own by the time it is placed.
  const PlayedPage page(
      "朝《あさ》と昼《ひる》と夜《よる》。春《はる》の夏《なつ》の秋《あき》の冬《ふゆ》。\n");
  ASSERT_TRUE(page.error.empty()) << page.error;
  const std::map<std::string, std::string> reading = {{"朝", "あ"}, {"昼", "ひ"}, {"夜", "よ"}, {"春", "は"},
                                                      {"夏", "な"}, {"秋", "あ"}, {"冬", "ふ"}};
  std::string text;
  for (const std::string& line : page.Lines()) text += line;
  EXPECT_EQ(text, "朝と昼と夜。春の夏の秋の冬。");
  int checked = 0;
  for (const PlacedGlyph& base : page.glyphs) {
    const auto it = reading.find(base.character);
    if (it == reading.end()) continue;
    // The reading's first glyph stands just above its base, within its width.
    bool found = false;
    for (const PlacedGlyph& ruby : page.glyphs) {
      if (ruby.size == 9 && ruby.y == base.y - 10 && ruby.character == it->second && ruby.x >= base.x - 8 &&
          ruby.x <= base.x + 16) {
        found = true;
      }
    }
    EXPECT_TRUE(found) << base.character << " has no reading over it";
    ++checked;
  }
  EXPECT_EQ(checked, 7);
}

struct OnPageCase {
  const char* name;
  std::string source;
};

class OnPageTest : public ::testing::TestWithParam<OnPageCase> {};

TEST_P(OnPageTest, EveryGlyphStaysOnThePage) {
  const PlayedPage page(GetParam().source);
  ASSERT_TRUE(page.error.empty()) << page.error;
  ASSERT_FALSE(page.glyphs.empty());
  for (const PlacedGlyph& glyph : page.glyphs) {
    const int advance = glyph.size == 9 ? 9 : glyph.character.size() == 1 ? 8 : 16;
    EXPECT_GE(glyph.x, glyph.size == 9 ? 0 : 144) << glyph.character << " at " << glyph.x;
    EXPECT_LE(glyph.x + advance, 640) << glyph.character << " at " << glyph.x;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layout, OnPageTest,
    ::testing::Values(
        // A long reading over a short base at the end of a line.
        OnPageCase{"WideReadingAtTheLineEnd",
                   "あいうえおかきくけこさしすせそたちつてとなに漢《かんじかんじかんじかんじ》です。\n"},
        // A wide ruby group carried to the next line by the player, which does
        // not count it, and a short last line after it.
        OnPageCase{"CarriedRubyGroup",
                   "あいうえおかきくけこさしすせそたちつ｜漢字漢字漢字漢字漢字《かんじかんじかんじ》" +
                       std::string("なにぬねのはひふへほまみむめもやゆよらりる。\n")},
        // Two marks that may not start a line, where the player carries only one.
        OnPageCase{"TwoClosingMarks", "あいうえおかきくけこさしすせそたちつてとなにぬね」。かきくけこ\n"},
        OnPageCase{"RightAlignedLongLine",
                   "[right]あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ\n"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(LineBreakingTest, AnEmptyMemoListingTakesOneLineAndNoMore) {
  // With an empty store, page B's listing shows nothing at all (the caret
  // waits on page A). The lines after it still follow one gap below, whole.
  const PlayedPage page("あ\n[memo-b]\n[nop][nop][nop]いう\nえ\n");
  ASSERT_TRUE(page.error.empty()) << page.error;
  EXPECT_EQ(page.Lines(), (std::vector<std::string>{"あ", "いう", "え"}));
  std::map<std::string, int> y;
  for (const PlacedGlyph& glyph : page.glyphs) y[glyph.character] = glyph.y;
  // あ's line, 16 rows and a gap; the listing's line, no rows and a gap.
  EXPECT_EQ(y["い"], y["あ"] + 16 + 10 + 10);
  EXPECT_EQ(y["う"], y["い"]);
  EXPECT_EQ(y["え"], y["い"] + 16 + 10);
}

TEST(LineBreakingTest, CentredParagraphsAreCentredOnEveryLine) {
  const PlayedPage page("[centre]" + std::string(60, 'x') + " " + std::string(20, 'y') + "\n");
  ASSERT_TRUE(page.error.empty()) << page.error;
  std::map<int, std::pair<int, int>> extent;  // y -> leftmost x, rightmost right edge
  for (const PlacedGlyph& glyph : page.glyphs) {
    auto [it, added] = extent.try_emplace(glyph.y, glyph.x, glyph.x + 8);
    it->second.first = std::min(it->second.first, glyph.x);
    it->second.second = std::max(it->second.second, glyph.x + 8);
  }
  ASSERT_GE(extent.size(), 2u);
  for (const auto& [y, span] : extent) {
    const int left = span.first - 144;
    const int right = 592 - span.second;
    EXPECT_LE(std::abs(left - right), 4)
        << "line at y " << y << " runs from " << span.first << " to " << span.second;
  }
}

}  // namespace
}  // namespace washi::testing
