/*
 * Tests how pictures load into the renderer's eight slots and how they are drawn. LoadPicture
 * copies a record from the block buffer into a slot and turns each palette word into blue, green
 * and red ink. DrawPicture decodes the slot's run codes and takes ink times alpha over 256 from
 * each channel of the page. A test builds a picture from a '#'/'.' mask, encoded by
 * EncodePictureRuns, or from raw run codes. It places the record at RecordAt through the fixture,
 * draws it, and reads the page back pixel by pixel through RendererFixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/renderer/renderer_fixture.h"

namespace washi::testing {
namespace {

// The block buffer position where Load places records unless a test passes another.
constexpr Position RecordAt = 8192;

// A picture of one colour (index 1, palette word `word`) wherever `mask` is
// '#', transparent where it is '.'; rows are the mask's lines.
PictureSpec MaskPicture(const std::vector<std::string>& mask, uint16_t word = 0x7FFF) {
  PictureSpec picture;
  // Every mask row is taken to be as wide as the first one.
  picture.Width = static_cast<int16_t>(mask.front().size());
  picture.Height = static_cast<int16_t>(mask.size());
  picture.Palette[1] = word;
  std::vector<uint8_t> indices;
  for (const std::string& row : mask) {
    for (char c : row) indices.push_back(c == '#' ? 1 : 0);
  }
  picture.Runs = EncodePictureRuns(indices);
  return picture;
}

// A picture given by its run codes, colour 1 = 0x7FFF.
PictureSpec CodedPicture(int16_t width, int16_t height, std::vector<uint8_t> codes) {
  PictureSpec picture;
  picture.Width = width;
  picture.Height = height;
  picture.Palette[1] = 0x7FFF;
  picture.Runs = std::move(codes);
  return picture;
}

void Load(RendererFixture& f, uint8_t slot, const PictureSpec& picture, Position at = RecordAt) {
  // Place copies the encoded record into the block buffer and returns its position, so LoadPicture
  // reads exactly the bytes just written.
  LoadPicture(*f.renderer, slot, f.Place(at, PictureRecordBytes(picture)));
}

// The row of the page as '#' (darkened) and '.' (white), columns from..to-1.
std::string RowMask(RendererFixture& f, int y, int from, int to) {
  std::string row;
  // Only the blue byte is checked, so any pixel whose blue is not 255 counts as darkened.
  for (int x = from; x < to; ++x) row += f.Pixel(x, y)[0] == 255 ? '.' : '#';
  return row;
}

size_t CountInked(const std::vector<std::string>& rows) {
  size_t count = 0;
  for (const std::string& row : rows) count += static_cast<size_t>(std::count(row.begin(), row.end(), '#'));
  return count;
}

// --- LoadPicture ---------------------------------------------------------------

TEST(LoadPicture, TurnsPaletteWordsIntoInkPerChannel) {
  struct Case {
    uint16_t word;
    std::vector<int> blueGreenRed;
  };
  // Each 5-bit channel is shifted left by 3, and the top bit plays no part. For example, 0x5294
  // has 20 in each field, which gives 160 for each, and 0x8000 gives black.
  const Case cases[] = {
      {0x7FFF, {248, 248, 248}}, {0x001F, {0, 0, 248}}, {0x03E0, {0, 248, 0}},     {0x7C00, {248, 0, 0}},
      {0x8000, {0, 0, 0}},       {0x0421, {8, 8, 8}},   {0x5294, {160, 160, 160}},
  };
  RendererFixture f;
  PictureSpec picture;
  for (size_t i = 0; i < std::size(cases); ++i) picture.Palette[i + 1] = cases[i].word;
  Load(f, 5, picture);
  const PictureSlot& slot = f.renderer->Slots[5];
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& ink = slot.Palette[i + 1];
    // Ink is stored blue, green, red, so the low five bits of a word (0x001F) end up in index 2.
    EXPECT_EQ((std::vector<int>{ink[0], ink[1], ink[2]}), cases[i].blueGreenRed) << std::hex << cases[i].word;
  }
}

TEST(LoadPicture, ReadsSignedLittleEndianSizes) {
  RendererFixture f;
  PictureSpec picture;
  picture.Width = 300;
  // A negative height must come through unchanged as -2, which shows the size is read as a signed
  // value.
  picture.Height = -2;
  Load(f, 0, picture);
  EXPECT_EQ(f.renderer->Slots[0].Width, 300);
  EXPECT_EQ(f.renderer->Slots[0].Height, -2);
}

TEST(LoadPicture, CopiesAllRunBytesWhateverThePictureSize) {
  RendererFixture f;
  Load(f, 2, CodedPicture(1, 1, {0x01}));
  // One byte is written at the last run position and one just past the run area. After reloading,
  // the last run byte must come through even though a 1 by 1 picture needs only one code.
  f.memory->BlockBuffer[RecordAt + PictureHeaderBytes + PictureRunBytes - 1] = 0x5A;
  f.memory->BlockBuffer[RecordAt + PictureHeaderBytes + PictureRunBytes] = 0x6B;
  LoadPicture(*f.renderer, 2, RecordAt);
  EXPECT_EQ(f.renderer->Slots[2].Runs[0], 0x01);
  EXPECT_EQ(f.renderer->Slots[2].Runs[PictureRunBytes - 1], 0x5A);
}

TEST(LoadPicture, NearTheBufferEndCopiesWhatRemainsAndKeepsTheRest) {
  struct Case {
    std::string name;
    Position record;
    uint32_t copied;  // run bytes taken from the block buffer
    bool loaded;      // width and height taken
  };
  const Case cases[] = {
      {"ten code bytes left", BlockBufferSize - PictureHeaderBytes - 10, 10, true},
      {"header ends at the buffer end", BlockBufferSize - PictureHeaderBytes, 0, true},
      {"header cut by the buffer end", BlockBufferSize - 100, 0, false},
      {"no position", NoPosition, 0, false},
      {"a place outside the block buffer", MemoBase, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RendererFixture f;
    PictureSlot& slot = f.renderer->Slots[3];
    // The slot is pre-filled with 0x77 so that any byte not copied from the buffer is easy to see.
    std::fill_n(slot.Runs, PictureRunBytes, 0x77);
    slot.Width = 11;
    std::fill_n(f.memory->BlockBuffer + BlockBufferSize - 200, 200, 0x22);
    // The memo store is also filled with 0x22, so a read from MemoBase would change the width and
    // show up.
    std::fill_n(f.memory->MemoStore, MemoStoreSize, 0x22);
    LoadPicture(*f.renderer, 3, c.record);
    // A loaded width reads two 0x22 bytes, giving 0x2222. If the header does not fit, the old
    // width of 11 stays.
    EXPECT_EQ(slot.Width, c.loaded ? 0x2222 : 11);
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(slot.Runs[i], i < c.copied ? 0x22 : 0x77) << i;
    EXPECT_EQ(slot.Runs[PictureRunBytes - 1], 0x77);
  }
}

// --- DrawPicture: strength ------------------------------------------------------

TEST(DrawPicture, TakesInkTimesAlphaOver256FromEachChannel) {
  struct Case {
    uint16_t word;
    uint8_t alpha;
    uint8_t paper;
    std::vector<int> blueGreenRed;
  };
  // 248 * 255 / 256 = 247, so white paper drops to 8. With alpha 128 it drops by 124, to 131.
  const Case cases[] = {
      {0x7FFF, 255, 255, {8, 8, 8}},                                       // takes 247
      {0x7FFF, 128, 255, {131, 131, 131}},                                 // takes 124
      {0x7FFF, 0, 255, {255, 255, 255}},   {0x7FFF, 255, 100, {0, 0, 0}},  // never below 0
      {0x001F, 255, 255, {255, 255, 8}},                                   // red only: a cyan-tinted mark
      {0x0421, 200, 255, {249, 249, 249}},                                 // 8 x 200 / 256 rounds down to 6
      {0x7C00, 1, 255, {255, 255, 255}},                                   // 248 / 256 rounds down to 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("word " + std::to_string(c.word) + " alpha " + std::to_string(c.alpha));
    RendererFixture f;
    f.Fill(c.paper);
    Load(f, 0, MaskPicture({"#"}, c.word));
    DrawPicture(*f.renderer, 0, 33, 44, c.alpha);
    EXPECT_EQ(f.Colour(33, 44), c.blueGreenRed);
  }
}

TEST(DrawPicture, DarkensAgainOnEveryDrawAndLeavesColourZeroAlone) {
  RendererFixture f;
  PictureSpec picture = MaskPicture({"#."});
  // Colour 0 is given full white ink, and the column it covers must still stay white.
  picture.Palette[0] = 0x7FFF;  // colour 0 is transparent whatever its word says
  Load(f, 0, picture);
  DrawPicture(*f.renderer, 0, 10, 10, 128);
  DrawPicture(*f.renderer, 0, 10, 10, 128);
  // The second draw takes a further 124 from 131 and leaves 7, so draws build on each other rather
  // than overwrite.
  EXPECT_EQ(f.Colour(10, 10), (std::vector<int>{7, 7, 7}));
  EXPECT_EQ(f.Colour(11, 10), (std::vector<int>{255, 255, 255}));
}

// --- DrawPicture: run codes ------------------------------------------------------

TEST(DrawPicture, DecodesRunsAcrossRowEnds) {
  struct Case {
    std::string name;
    int16_t width;
    std::vector<uint8_t> codes;
    std::vector<std::string> rows;
  };
  // The top two bits plus one give the run length and the low bits give the colour; for example,
  // 0xC1 is 4 pixels of colour 1. Code 0x00 takes the next byte n and makes n + 1 transparent
  // pixels, so 0x00 then 0xFF covers 200 + 56 pixels.
  const Case cases[] = {
      {"short codes 64, 128 and 192 are transparent runs of 2, 3 and 4",
       12,
       {64, 0x01, 128, 0x01, 192, 0x01},
       {"..#...#....#"}},
      {"long colour runs", 10, {0xC1, 0x81, 0x41, 0x01}, {"##########"}},
      {"a run carries on into the next row", 3, {0xC1, 0x00, 0x01, 0x01, 0x00, 0x01}, {"###", "#..", "#.."}},
      {"0 then 255: 256 transparent pixels over three rows",
       100,
       {0x00, 0xFF, 0xC1, 0x00, 39},
       {std::string(100, '.'), std::string(100, '.'), std::string(56, '.') + "####" + std::string(40, '.')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RendererFixture f;
    // Codes left over once the picture is complete must not be drawn.
    std::vector<uint8_t> codes = c.codes;
    // The 64 extra 0xC1 codes would ink 256 more pixels if drawing went on past width times
    // height.
    codes.insert(codes.end(), 64, 0xC1);
    Load(f, 1, CodedPicture(c.width, static_cast<int16_t>(c.rows.size()), codes));
    DrawPicture(*f.renderer, 1, 20, 30, 255);
    for (size_t row = 0; row < c.rows.size(); ++row) {
      EXPECT_EQ(RowMask(f, 30 + static_cast<int>(row), 20, 20 + c.width), c.rows[row]) << "row " << row;
    }
    // Comparing the total inked count with the mask also catches stray pixels outside the checked
    // rows.
    EXPECT_EQ(InkedPixels(f).size(), CountInked(c.rows));
  }
}

TEST(DrawPicture, DrawsWhatTheBlockWriterEncoded) {
  const std::vector<std::string> mask = {
      "#....##########.",
      "..#####.....#...",
      "................",
      "#" + std::string(14, '.') + "#",
  };
  RendererFixture f;
  Load(f, 4, MaskPicture(mask));
  // Drawn at x 600 so the 16 columns end exactly at x 616.
  DrawPicture(*f.renderer, 4, 600, 0, 255);
  for (size_t row = 0; row < mask.size(); ++row)
    EXPECT_EQ(RowMask(f, static_cast<int>(row), 600, 616), mask[row]);
}

TEST(DrawPicture, StopsWhenTheCodesRunOut) {
  // Single-pixel codes fill the whole slot: 131072 pixels, 204 rows and 512 columns.
  RendererFixture f;
  PictureSlot& slot = f.renderer->Slots[6];
  slot.Width = PageWidth;
  slot.Height = PageHeight;
  slot.Palette[1][0] = slot.Palette[1][1] = slot.Palette[1][2] = 248;
  // Each 0x01 code inks one pixel, so drawing stops once the codes are used up, not at width times
  // height.
  std::fill_n(slot.Runs, PictureRunBytes, 0x01);
  DrawPicture(*f.renderer, 6, 0, 0, 255);
  EXPECT_EQ(RowMask(f, 203, 0, PageWidth), std::string(PageWidth, '#'));
  // 131072 pixels fill 204 full rows of 640 plus 512 pixels of row 204.
  EXPECT_EQ(RowMask(f, 204, 0, PageWidth), std::string(512, '#') + std::string(128, '.'));
  EXPECT_EQ(InkedPixels(f).size(), PictureRunBytes);

  // A count byte that would lie past the codes ends the picture too.
  f.Fill(255);
  // A 0 in the last byte wants a count byte past the end, so that code is dropped along with its
  // pixel.
  slot.Runs[PictureRunBytes - 1] = 0;
  DrawPicture(*f.renderer, 6, 0, 0, 255);
  EXPECT_EQ(InkedPixels(f).size(), PictureRunBytes - 1);
}

// --- DrawPicture: placement and clipping ---------------------------------------

class PicturePlacement : public ::testing::TestWithParam<RowOrder> {};

TEST_P(PicturePlacement, DrawsOnlyRowsAboveThePageBottom) {
  struct Case {
    uint16_t y;
    int16_t height;
    int rowsDrawn;
  };
  // Every picture here is 8 wide. From y 300 with height 100, only rows up to 351 are drawn, which
  // is 52 rows. A y of 65535, or a height of 0 or less, draws nothing.
  const Case cases[] = {{300, 100, 52}, {0, 352, 352}, {351, 5, 1}, {352, 5, 0},
                        {65535, 10, 0}, {10, 0, 0},    {10, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("y " + std::to_string(c.y) + " height " + std::to_string(c.height));
    RendererFixture f(GetParam());
    PictureSpec picture = CodedPicture(8, c.height, {});
    // Each 0x41 code inks two pixels, so 2000 codes cover more than any case needs.
    picture.Runs.assign(2000, 0x41);  // every pixel inked
    Load(f, 7, picture);
    DrawPicture(*f.renderer, 7, 40, c.y, 255);
    const auto inked = InkedPixels(f);
    EXPECT_EQ(inked.size(), 8u * static_cast<size_t>(c.rowsDrawn));
    if (!inked.empty()) {
      EXPECT_EQ(inked.front().second, c.y);
      EXPECT_EQ(inked.back().second, c.y + c.rowsDrawn - 1);
    }
    // Guard rows above and below the page must be unchanged in both row orders.
    EXPECT_TRUE(f.GuardsIntact());
  }
}

TEST_P(PicturePlacement, DecodesButDoesNotDrawColumnsRightOfThePage) {
  struct Case {
    uint16_t x;
    std::vector<std::string> visible;  // columns x..639 of rows 0..2
  };
  // Rows: inked, transparent, inked. Decoding the hidden columns keeps the
  // rows below in step.
  const std::vector<std::string> mask = {std::string(20, '#'), std::string(20, '.'), std::string(20, '#')};
  const Case cases[] = {
      {630, {std::string(10, '#'), std::string(10, '.'), std::string(10, '#')}},
      {639, {"#", ".", "#"}},
      {640, {"", "", ""}},
      {65535, {"", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("x " + std::to_string(c.x));
    RendererFixture f(GetParam());
    Load(f, 0, MaskPicture(mask));
    DrawPicture(*f.renderer, 0, c.x, 100, 255);
    // The row check is skipped when x is at or past the page edge, where nothing should be
    // visible.
    for (int row = 0; row < 3 && c.x < PageWidth; ++row) {
      EXPECT_EQ(RowMask(f, 100 + row, c.x, PageWidth), c.visible[row]);
    }
    // Pixels past column 639 must not wrap onto the next row's first columns.
    EXPECT_EQ(InkedPixels(f).size(), CountInked(c.visible)) << "nothing wraps into column 0";
    EXPECT_TRUE(f.GuardsIntact());
  }
}

INSTANTIATE_TEST_SUITE_P(BothRowOrders, PicturePlacement,
                         ::testing::Values(RowOrder::TopDown, RowOrder::BottomUp));

TEST(Pictures, IgnoreSlotNumbersBeyondTheEightSlots) {
  RendererFixture f;
  Load(f, 0, MaskPicture({"#"}));
  f.renderer->Slots[7].Width = 1;
  f.renderer->Slots[7].Height = 1;
  // A layer is captured before the loop so the test can show that out-of-range slot numbers leave
  // it unchanged.
  ResetLayers(*f.renderer, 4);
  const PictureLayer before = f.renderer->Layers[0];
  for (uint8_t slot : {uint8_t{8}, uint8_t{255}}) {
    LoadPicture(*f.renderer, slot, RecordAt);
    DrawPicture(*f.renderer, slot, 0, 0, 255);
  }
  EXPECT_EQ(f.renderer->Layers[0].Slot, before.Slot);
  EXPECT_EQ(f.renderer->Layers[0].Alpha, before.Alpha);
  // Slot 7's width stays 1, so slot 8 does not spill into the last real slot.
  EXPECT_EQ(f.renderer->Slots[7].Width, 1);
  EXPECT_TRUE(InkedPixels(f).empty());
}

TEST(DrawPicture, IgnoresANegativeWidth) {
  RendererFixture f;
  // Three 4-pixel codes would ink 12 pixels if the width were taken as unsigned.
  Load(f, 0, CodedPicture(-4, 3, {0xC1, 0xC1, 0xC1}));
  DrawPicture(*f.renderer, 0, 10, 10, 255);
  EXPECT_TRUE(InkedPixels(f).empty());
}

}  // namespace
}  // namespace washi::testing
