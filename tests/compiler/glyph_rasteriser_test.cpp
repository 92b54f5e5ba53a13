// Glyphs drawn from the installed Japanese font.

#include "tools/compiler/glyph_rasteriser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace washi::scene {
namespace {

class GlyphRasteriserTest : public ::testing::Test {
 protected:
  // A fatal assertion in SetUp skips the test body, so if the font is missing or cannot be opened,
  // each test fails with that error and does not dereference a null `font_`.
  void SetUp() override {
    std::string error;
    const std::optional<std::string> file = FindJapaneseFont(error);
    ASSERT_TRUE(file) << error;
    font_ = FontRasteriser::Open(*file, error);
    ASSERT_TRUE(font_) << error;
  }

  // Uses EXPECT and not ASSERT, so a failed render still returns a default GlyphSpec and the
  // calling test goes on to report its own checks.
  GlyphSpec Draw(char32_t character, GlyphSize size = GlyphSize::Text) {
    GlyphSpec glyph;
    std::string error;
    EXPECT_TRUE(font_->Render({character, size}, glyph, error)) << error;
    return glyph;
  }

  // The first row below the glyph's ink, counted from the top of its line.
  static int InkBottom(const GlyphSpec& glyph) {
    int bottom = 0;
    for (int row = 0; row < glyph.Rows; ++row) {
      for (int column = 0; column < glyph.BytesPerRow; ++column) {
        if (glyph.Ink[static_cast<size_t>(row) * glyph.BytesPerRow + column]) bottom = row + 1;
      }
    }
    // VerticalOffset is counted in half rows, as the halving here and in each test shows. An
    // offset of 20 with ink in rows 0–5 gives 10 + 6 = 16.
    return glyph.VerticalOffset / 2 + bottom;
  }

  std::unique_ptr<FontRasteriser> font_;
};

TEST_F(GlyphRasteriserTest, GlyphsOfALineShareABaseline) {
  // Letters that sit on the baseline end their ink on the same row; a
  // descender goes below it; the full stop sits low in the em box.
  const int baseline = InkBottom(Draw(U'H'));
  for (char32_t letter : {U'x', U'n', U'1', U'E'})
    EXPECT_EQ(InkBottom(Draw(letter)), baseline) << char(letter);
  EXPECT_GT(InkBottom(Draw(U'g')), baseline);
  // The full stop must start more than 8 rows down, while a full-height ideograph starts within
  // the top 2 rows.
  EXPECT_GT(Draw(U'。').VerticalOffset / 2, 8);
  EXPECT_LE(Draw(U'漢').VerticalOffset / 2, 2);
}

TEST_F(GlyphRasteriserTest, TextGlyphsFillTheirLineAndFitAMemoSlot) {
  // Every glyph reaches down to one line bottom, so every line is as tall.
  const GlyphSpec space = Draw(U'\u3000');
  EXPECT_GE(space.Rows, TextPixelSize);
  for (char32_t character : {U'あ', U'漢', U'。', U'ー', U'「', U'W', U'g', U'j', U'ゃ'}) {
    const GlyphSpec glyph = Draw(character);
    // Each text glyph's offset plus its rows must reach the same bottom as the ideographic space,
    // so every line comes out the same height.
    EXPECT_EQ(glyph.VerticalOffset / 2 + glyph.Rows, space.Rows);
    EXPECT_LE(6 + glyph.BytesPerRow * glyph.Rows, 512);
    // Each ink byte holds two pixel columns (low and high nibble), so the stored width may exceed
    // the advance by at most two pixels.
    EXPECT_LE(glyph.BytesPerRow * 2, glyph.Advance + 2);
    EXPECT_EQ(glyph.Ink.size(), size_t{glyph.BytesPerRow} * glyph.Rows);
  }
  EXPECT_EQ(Draw(U'あ').Advance, 16);
  EXPECT_EQ(Draw(U'a').Advance, 8);
}

TEST_F(GlyphRasteriserTest, RubyFitsTheTenRowsAboveALine) {
  for (char32_t character : {U'か', U'ん', U'じ', U'ょ', U'ア'}) {
    const GlyphSpec glyph = Draw(character, GlyphSize::Ruby);
    EXPECT_LE(glyph.VerticalOffset / 2 + glyph.Rows, 10);
    EXPECT_LE(glyph.Advance, 10);
  }
}

TEST_F(GlyphRasteriserTest, TheIdeographicSpaceIsAnEmptyFullLine) {
  const GlyphSpec glyph = Draw(U'\u3000');
  EXPECT_EQ(glyph.Advance, 16);
  EXPECT_EQ(glyph.BytesPerRow, 0);
  EXPECT_EQ(glyph.Rows, Draw(U'漢').VerticalOffset / 2 + Draw(U'漢').Rows);
}

TEST_F(GlyphRasteriserTest, InkUsesAllSixteenLevels) {
  const GlyphSpec glyph = Draw(U'永');
  bool full = false;
  bool partial = false;
  for (uint8_t pair : glyph.Ink) {
    // Splits each byte into its two 4-bit levels. The glyph must contain at least one fully inked
    // level, 15, and one partial level from 1 to 14.
    for (int nibble : {pair & 15, pair >> 4}) {
      full |= nibble == 15;
      partial |= nibble > 0 && nibble < 15;
    }
  }
  EXPECT_TRUE(full);
  EXPECT_TRUE(partial);
}

TEST_F(GlyphRasteriserTest, ACharacterTheFontLacksIsNamedInTheError) {
  GlyphSpec glyph;
  std::string error;
  // The error must name the character as a U+ code point.
  EXPECT_FALSE(font_->Render({U'\U000F0000', GlyphSize::Text}, glyph, error));
  EXPECT_NE(error.find("has no glyph for"), std::string::npos) << error;
  EXPECT_NE(error.find("U+F0000"), std::string::npos) << error;
}

TEST(FontFileTest, AMissingOrBrokenFontIsRefused) {
  std::string error;
  EXPECT_FALSE(FontRasteriser::Open("/nonexistent/font.ttf", error));
  EXPECT_NE(error.find("is missing"), std::string::npos) << error;
  const std::filesystem::path fake =
      std::filesystem::temp_directory_path() / ("washi-not-a-font-" + std::to_string(getpid()) + ".ttf");
  // The process id in the file name keeps concurrent runs from sharing the file. Only EXPECT
  // checks come before remove, so the file is always deleted.
  std::ofstream(fake) << "not a font";
  EXPECT_FALSE(FontRasteriser::Open(fake.string(), error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
  std::filesystem::remove(fake);
}

}  // namespace
}  // namespace washi::scene
