// A frame drawn over the last one, only where they differ, must be the frame
// drawn whole: each change below is made to two renderers alike, one drawing
// with DrawFrame over its last frame and one drawing every part afresh, and
// the frames are compared after each.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/renderer/renderer_fixture.h"

namespace washi::testing {
namespace {

// Builds the scene both renderers share: two glyphs placed at positions 64 and 2048, a two-colour
// picture in slot 0 shown on layer 0, and four glyph runs. One run is over the picture and one
// starts at fade -2, unseen until a later change sets it.
struct DrawnFrameFixture {
  RendererFixture frame;
  Position glyph = 0;
  Position tallGlyph = 0;

  explicit DrawnFrameFixture(RowOrder order) : frame(order) {
    glyph = frame.PlaceGlyph(64, SolidGlyph(24, 24, 24, 9));
    tallGlyph = frame.PlaceGlyph(2048, SolidGlyph(24, 24, 40, 15, 0, 6));
    // A picture of two colours, 200 x 100, at (300, 40), at full strength.
    PictureSlot& picture = frame.renderer->Slots[0];
    picture.Width = 200;
    picture.Height = 100;
    picture.Palette[1][0] = 90;
    picture.Palette[1][1] = 20;
    picture.Palette[1][2] = 200;
    picture.Palette[2][2] = 255;
    for (uint32_t i = 0; i < PictureRunBytes; ++i)
      picture.Runs[i] = static_cast<uint8_t>(i % 3 == 0 ? 0xC1 : 0x02);
    // ResetLayers points layer 0 at slot 0, the slot filled above, at Alpha 255, and keeps X and
    // Y. That is why the place is set after the reset and not before.
    ResetLayers(*frame.renderer, PictureLayerCount);
    PictureLayer& layer = frame.renderer->Layers[0];
    layer.Shown = -1;
    layer.X = 300;
    layer.Y = 40;
    // Fades 16 and 3 put the first two runs on row 20; the group-1 run at (310, 60) lies inside
    // the picture's 300..499 by 40..139.
    AddGlyphRun(*frame.renderer, 10, 20, 16, glyph, 0);
    AddGlyphRun(*frame.renderer, 34, 20, 3, glyph, 0);
    AddGlyphRun(*frame.renderer, 310, 60, 16, glyph, 1);  // over the picture
    AddGlyphRun(*frame.renderer, 100, 200, -2, glyph, 0);
  }
  Renderer& Render() { return *frame.renderer; }
};

struct FrameChange {
  std::string name;
  std::function<void(DrawnFrameFixture&)> apply;
  int top;  // the rows the frame should be drawn over, -1: any
  int bottom;
};

TEST(DrawFrame, DrawsWhatTheWholeFrameWouldBeOverTheLastOne) {
  // The changes apply in order and build on each other, so each range holds only after the ones
  // before. The caret blinking off covers rows 100..116 only because the caret was moved to row
  // 100 first. Moving run 0 from row 20 to row 140 gives 20..164, covering both its old and its
  // new rows.
  const FrameChange changes[] = {
      {"the first frame", [](DrawnFrameFixture&) {}, 0, PageHeight},
      {"nothing", [](DrawnFrameFixture&) {}, 0, 0},
      {"a run fades in by one", [](DrawnFrameFixture& f) { ++f.Render().GlyphRunList[1].Fade; }, 20, 44},
      {"a delayed run comes to strength 1", [](DrawnFrameFixture& f) { f.Render().GlyphRunList[3].Fade = 1; },
       200, 224},
      {"a run over a picture fades", [](DrawnFrameFixture& f) { f.Render().GlyphRunList[2].Fade = 5; }, 60,
       84},
      {"a run is added, its ink offset down and cut at the glyph rows' end",
       [](DrawnFrameFixture& f) { AddGlyphRun(f.Render(), 500, 290, 16, f.tallGlyph, 0); }, 293,
       GlyphRowLimit},
      {"a run at the right edge",
       [](DrawnFrameFixture& f) { AddGlyphRun(f.Render(), 630, 120, 16, f.glyph, 0); }, 120, 144},
      {"a run moves from one line to another",
       [](DrawnFrameFixture& f) { f.Render().GlyphRunList[0].Y = 140; }, 20, 164},
      {"the caret shows",
       [](DrawnFrameFixture& f) {
         // FrameCounter 16 is a frame on which the caret shows, so the expected range runs from
         // row 340 to the page's end.
         SetCaret(f.Render(), 600, 340);
         f.Render().FrameCounter = 16;
       },
       340, PageHeight},
      {"the caret moves", [](DrawnFrameFixture& f) { SetCaret(f.Render(), 200, 100); }, 100, PageHeight},
      {"the caret blinks off", [](DrawnFrameFixture& f) { f.Render().FrameCounter = 32; }, 100, 116},
      {"the runs are cleared and one added where another was",
       [](DrawnFrameFixture& f) {
         // The cleared runs reached down to GlyphRowLimit through the tall glyph, so the range
         // spans from the new run's row 20 to there.
         ClearGlyphRuns(f.Render());
         AddGlyphRun(f.Render(), 10, 20, 16, f.glyph, 0);
       },
       20, GlyphRowLimit},
      {"the glyph's ink is written over",
       [](DrawnFrameFixture& f) {
         // The write into the glyph's ink is also counted in Writes, and the whole page is then
         // expected to be redrawn.
         f.frame.memory->BlockBuffer[f.glyph + 10] = 0x0F;
         ++f.frame.memory->Writes;
       },
       0, PageHeight},
      {"a picture's strength drops", [](DrawnFrameFixture& f) { f.Render().Layers[0].Alpha = 128; }, 0,
       PageHeight},
      {"a run fades over the standing picture",
       [](DrawnFrameFixture& f) { f.Render().GlyphRunList[0].Fade = 9; }, 20, 44},
      {"another paper",
       [](DrawnFrameFixture& f) {
         std::vector<uint8_t> texture(PageWidth * PageHeight);
         for (size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<uint8_t>(i * 7);
         LoadPaperTexture(f.Render(), texture.data());
       },
       0, PageHeight},
      {"the frame is forgotten and scribbled over",
       [](DrawnFrameFixture& f) {
         // After ForgetDrawnFrame the drawn frame is filled with 3, so only a full redraw can
         // match the reference.
         ForgetDrawnFrame(f.Render());
         f.frame.Fill(3);
       },
       0, PageHeight},
      {"the picture is hidden", [](DrawnFrameFixture& f) { f.Render().Layers[0].Shown = 0; }, 0, PageHeight},
  };
  // Each row order runs the whole sequence on fresh fixtures.
  for (const RowOrder order : {RowOrder::TopDown, RowOrder::BottomUp}) {
    DrawnFrameFixture drawn(order);
    DrawnFrameFixture expected(order);
    // The drawn frame starts at 77, which the first DrawFrame must overwrite on every row.
    drawn.frame.Fill(77);
    for (const FrameChange& change : changes) {
      SCOPED_TRACE(change.name + (order == RowOrder::BottomUp ? ", bottom-up" : ""));
      change.apply(drawn);
      change.apply(expected);
      DrawFrame(drawn.Render());
      // The reference is cleared and drawn part by part at each step, so nothing from its previous
      // frame carries over.
      expected.frame.Fill(0);
      DrawPaper(expected.Render());
      DrawLayers(expected.Render());
      DrawGlyphRuns(expected.Render());
      // ASSERT stops the test at the first mismatch, because every later step builds on this
      // frame.
      ASSERT_TRUE(
          std::equal(drawn.frame.storage.begin(), drawn.frame.storage.end(), expected.frame.storage.begin()));
      // The rows DrawFrame reports as redrawn must equal the change's range; it is 0, 0 when
      // nothing changed.
      EXPECT_EQ(drawn.Render().ChangedTop, change.top);
      EXPECT_EQ(drawn.Render().ChangedBottom, change.bottom);
    }
  }
}

}  // namespace
}  // namespace washi::testing
