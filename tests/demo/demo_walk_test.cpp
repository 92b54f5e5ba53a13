// The bundled demo read from its first page to a restart, through
// `washi render`: what a reader sees on each page.

#include <gtest/gtest.h>

#include "tests/demo/demo_reader.h"

namespace washi::testing {
namespace {

// The strokes of a 16 x 18 glyph box drawn at full strength: where the ink
// takes at least half its strength from the paper. The paper's own shade is
// read from the gap column just left of the glyph, so that the same glyph on
// lighter or darker paper gives the same pattern.
std::vector<bool> InkPattern(const Frame& frame, int x, int y) {
  std::vector<bool> pattern;
  for (int row = 0; row < 18; ++row) {
    const int paper = frame.At(x - 1, y + row)[1];
    for (int column = 0; column < 16; ++column) {
      const int level = (paper - frame.At(x + column, y + row)[1] + 8) / 16;
      pattern.push_back(level >= 8);
    }
  }
  return pattern;
}

// How many pixels of two patterns agree. The paper is dithered, so a pale
// stroke edge may fall either side of the line; the strokes must match.
double Agreement(const std::vector<bool>& a, const std::vector<bool>& b) {
  int same = 0;
  for (size_t i = 0; i < a.size(); ++i) same += a[i] == b[i];
  return static_cast<double>(same) / static_cast<double>(a.size());
}

const ShownGlyph* FindMemo(const std::vector<ShownGlyph>& glyphs) {
  for (const ShownGlyph& glyph : glyphs) {
    if (glyph.memo) return &glyph;
  }
  return nullptr;
}

bool ShowsCaret(const Frame& frame, int x, int y) {
  // The caret's left column: red 0, green 64, blue 32, written over the page.
  const uint8_t* pixel = frame.At(x, y + 8);
  return pixel[0] == 0 && pixel[1] == 64 && pixel[2] == 32;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(DemoTest, TheTitlePageFadesInWithItsPictures) {
  DemoReader reader;
  reader.Turns(2);
  reader.Events("snap early.ppm");
  reader.Turns(40);
  reader.Events("snap title.ppm\ndump title.json");
  reader.Run("title");
  const JsonValue title = reader.Dump("title.json");
  const Frame early = reader.Snap("early.ppm");
  const Frame frame = reader.Snap("title.ppm");

  const std::string text = reader.Text(title);
  EXPECT_TRUE(Contains(text, "紙の灯り")) << text;
  EXPECT_TRUE(Contains(text, "ashortsceneforwashi")) << text;
  EXPECT_TRUE(Contains(text, "はじめから")) << text;

  // The text is still fading in on the second frame and dark after forty.
  EXPECT_LT(early.InkedIn(144, 100, 592, 320) * 4, frame.InkedIn(144, 100, 592, 320));

  // Every line of text the page lays out shows ink where it stands.
  std::map<int, std::pair<int, int>> lines;  // y -> first and last x
  for (const ShownGlyph& glyph : reader.Glyphs(title)) {
    if (glyph.character == "　") continue;  // a blank line
    auto [it, added] = lines.try_emplace(glyph.y, glyph.x, glyph.x);
    it->second.first = std::min(it->second.first, glyph.x);
    it->second.second = std::max(it->second.second, glyph.x);
  }
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines.begin()->first, 106);
  for (const auto& [y, span] : lines) {
    EXPECT_GT(frame.InkedIn(span.first, y, span.second + 16, y + 18), 10) << "no ink on the line at y " << y;
  }

  // The evening sky across the top and the vermilion seal in the corner.
  int warm = 0;
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 640; x += 2) warm += frame.At(x, y)[0] > frame.At(x, y)[2] + 25;
  }
  EXPECT_GT(warm, 2000);
  int red = 0;
  for (int y = 310; y < 346; ++y) {
    for (int x = 598; x < 634; ++x) red += frame.At(x, y)[0] > 150 && frame.At(x, y)[1] < 110;
  }
  EXPECT_GT(red, 300);

  EXPECT_EQ(title["Tracks"].items.at(0).items.at(0).text, "loop");
  EXPECT_EQ(title["Tracks"].items.at(0).items.at(1).Int(), 1);
}

TEST(DemoTest, ReadingFromTheFirstPageToARestart) {
  DemoReader reader;
  reader.Turns(40);
  reader.Events("dump title.json");
  reader.Run("title");
  const auto begin = reader.HitPointOfGroup(reader.Dump("title.json"), 1);

  // はじめから: block 1, its first page with the lanterns down the margin.
  reader.ClickAt(begin.first, begin.second);
  reader.Turns(60);
  reader.Events("dump walk.json\nsnap walk.ppm");
  reader.ClickAt(10, 10);
  reader.Turns(150);
  reader.Events("dump choices.json");
  reader.Run("walk");
  const JsonValue walk = reader.Dump("walk.json");
  EXPECT_EQ(walk["BlockNumber"].Int(), 1);
  EXPECT_TRUE(reader.Text(walk).starts_with("　夕暮れの山里に")) << reader.Text(walk);
  const Frame walkFrame = reader.Snap("walk.ppm");
  int lanternInk = 0;
  for (int y = 104; y < 314; ++y) {
    for (int x = 0; x < 136; ++x) lanternInk += walkFrame.At(x, y)[0] > walkFrame.At(x, y)[2] + 40;
  }
  EXPECT_GT(lanternInk, 300);
  const JsonValue choices = reader.Dump("choices.json");
  EXPECT_TRUE(choices["ChoicesOpen"].boolean);
  EXPECT_TRUE(Contains(reader.Text(choices), "川べりの石段をくだる"));

  // Take the river path, then walk on into block 2's timed pages.
  const auto river = reader.HitPointOfGroup(choices, 1);
  reader.ClickAt(river.first, river.second);
  reader.Turns(60);
  reader.Events("dump river.json\nsnap river.ppm");
  reader.ClickAt(10, 10);
  reader.Turns(30);
  reader.Events("dump timed1.json");
  reader.Turns(200);  // 3200 ms: the first timed page (2600 ms) has passed by itself
  reader.Events("dump timed2.json");
  reader.ClickAt(10, 10);  // a click on a timed page goes to its click target
  reader.Turns(10);
  reader.Events("dump write.json");
  reader.ClickAt(10, 10);
  reader.Turns(40);
  reader.Events("dump memo.json");
  reader.Run("timed");
  EXPECT_TRUE(Contains(reader.Text(reader.Dump("river.json")), "石段をおりると"));
  // The moon (layer 1, its face 17 px round about (552, 30)) stands whole
  // over the river's dark ridge: no row of its face reads dark.
  const Frame riverFrame = reader.Snap("river.ppm");
  for (int y = 16; y <= 44; ++y) {
    const uint8_t* face = riverFrame.At(552, y);
    EXPECT_GT(face[0] + face[1] + face[2], 3 * 150) << "the moon's face is dark at row " << y;
  }
  const JsonValue timed1 = reader.Dump("timed1.json");
  EXPECT_EQ(timed1["BlockNumber"].Int(), 2);
  EXPECT_EQ(timed1["EngineMode"].Int(), 3);
  EXPECT_EQ(reader.Text(timed1), "広場にもどると、灯りが空へ放たれていた。");
  EXPECT_EQ(timed1["Tracks"].items.back().items.at(0).text, "play");
  EXPECT_EQ(timed1["Tracks"].items.back().items.at(1).Int(), 2);
  EXPECT_EQ(reader.Text(reader.Dump("timed2.json")), "ひとつ、またひとつ。");
  EXPECT_TRUE(reader.Text(reader.Dump("write.json")).starts_with("　広場の机に"));
  const JsonValue memo = reader.Dump("memo.json");
  EXPECT_EQ(memo["EngineMode"].Int(), 2);
  EXPECT_EQ(memo["MemoCountA"].Int(), 0);

  // Pick the first word: it is stored, listed on page A, and the caret blinks after it.
  const auto pick = reader.HitPointOfGroup(memo, 17);
  reader.ClickAt(pick.first, pick.second);
  reader.Turns(20);
  reader.Events("dump picked.json\nsnap picked-a.ppm");
  reader.Turns(16);
  reader.Events("snap picked-b.ppm");
  reader.Run("picked");
  const JsonValue picked = reader.Dump("picked.json");
  EXPECT_EQ(picked["MemoCountA"].Int(), 1);
  const std::vector<ShownGlyph> pickedGlyphs = reader.Glyphs(picked);
  const ShownGlyph* listed = FindMemo(pickedGlyphs);
  ASSERT_NE(listed, nullptr);
  EXPECT_TRUE(Contains(reader.Text(picked), "上の灯り：(memo)")) << reader.Text(picked);
  const int caretX = picked["CaretX"].Int();
  const int caretY = picked["CaretY"].Int();
  ASSERT_NE(caretX, 0);
  EXPECT_EQ(caretY, listed->y);
  const Frame pickedA = reader.Snap("picked-a.ppm");
  const Frame pickedB = reader.Snap("picked-b.ppm");
  EXPECT_NE(ShowsCaret(pickedA, caretX, caretY), ShowsCaret(pickedB, caretX, caretY))
      << "the caret does not blink";
  // The listed memo is the glyph that was picked (月, under the pointer and
  // so at full strength); another full-strength glyph (the 上 of 上の灯り)
  // shows how different a wrong one would look.
  const ShownGlyph* source = nullptr;
  const ShownGlyph* other = nullptr;
  for (const ShownGlyph& glyph : pickedGlyphs) {
    if (glyph.character == "月") source = &glyph;
    if (glyph.character == "上" && glyph.group == 0) other = &glyph;
  }
  ASSERT_NE(source, nullptr);
  ASSERT_NE(other, nullptr);
  const std::vector<bool> pattern = InkPattern(pickedA, source->x, source->y);
  EXPECT_GT(Agreement(InkPattern(pickedA, listed->x, listed->y), pattern), 0.95);
  EXPECT_LT(Agreement(InkPattern(pickedA, other->x, other->y), pattern), 0.85);

  // これで送る: the memo is saved and shown on the farewell page.
  const auto done = reader.HitPointOfGroup(picked, 1);
  reader.ClickAt(done.first, done.second);
  reader.Turns(60);
  reader.Events("dump done.json");
  reader.Run("done");
  const JsonValue farewell = reader.Dump("done.json");
  EXPECT_EQ(farewell["EngineMode"].Int(), 0);
  EXPECT_TRUE(Contains(reader.Text(farewell), "(memo)"));
  EXPECT_EQ(farewell["Tracks"].items.back().items.at(1).Int(), 3);
  EXPECT_TRUE(fs::exists(reader.SaveFile()));

  // A new start with the same save folder: the title lists the memo again.
  reader.Restart();
  reader.Turns(60);
  reader.Events("dump restart.json\nsnap restart.ppm");
  reader.Run("restart");
  const JsonValue restart = reader.Dump("restart.json");
  EXPECT_EQ(restart["MemoCountA"].Int(), 1);
  EXPECT_TRUE(Contains(reader.Text(restart), "前に灯りへ書いた言葉：(memo)")) << reader.Text(restart);
  const std::vector<ShownGlyph> restartGlyphs = reader.Glyphs(restart);
  const ShownGlyph* again = FindMemo(restartGlyphs);
  ASSERT_NE(again, nullptr);
  EXPECT_GT(Agreement(InkPattern(reader.Snap("restart.ppm"), again->x, again->y), pattern), 0.95);
}

}  // namespace
}  // namespace washi::testing
