/*
 * Checks the picture layers. Each layer draws a current picture at X, Y with Alpha and a previous
 * one at PrevX, PrevY with PrevAlpha, from its two slots 2 x layer and 2 x layer + 1. Each frame,
 * AdvanceAndDrawLayers raises Alpha and lowers PrevAlpha by FadeStep, while DrawLayers draws both
 * without changing them. ShowPicture turns the current picture into the previous one and loads a
 * new one, and ResetLayers returns the first layers to their slots. Every slot holds a one-pixel
 * dot, so a drawn pixel reveals the alpha used.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/renderer/renderer_fixture.h"

namespace washi::testing {
namespace {

// Every slot holds a one-pixel picture of ink 248 on all channels, so the
// pixel a picture lands on tells the alpha it was drawn with:
// 255 - floor(248 * alpha / 256).
void LoadDots(RendererFixture& f) {
  // All slots get the dot, so whichever slot a layer draws gives the same result.
  for (int slot = 0; slot < PictureSlotCount; ++slot) {
    PictureSlot& picture = f.renderer->Slots[slot];
    picture.Width = 1;
    picture.Height = 1;
    picture.Palette[1][0] = picture.Palette[1][1] = picture.Palette[1][2] = 248;
    picture.Runs[0] = 0x01;
  }
}

// For example, DrawnAt(32) = 255 - 7936 / 256 = 224 and DrawnAt(255) = 255 - 247 = 8.
int DrawnAt(int alpha) {
  return 255 - 248 * alpha / 256;
}

struct LayerFrames {
  std::vector<int> alpha;      // Alpha after each frame
  std::vector<int> prevAlpha;  // PrevAlpha after each frame
};

// limit is passed to each advance; shown and prevShown become Shown and PrevShown as -1 or 0.
struct LayerCase {
  std::string name;
  int layer;
  uint8_t limit;
  uint8_t alpha;
  uint8_t prevAlpha;
  uint8_t fadeStep;
  bool shown;
  bool prevShown;
  LayerFrames expected;
};

TEST(AdvanceLayerFades, RaisesTheCurrentPictureAndFadesThePreviousOne) {
  // Layers 1 and 2 stop at the limit, and one above it is cut to the limit at once. Layer 0 rises
  // past the limit to 255, clamped: 200 + 30 = 230, then 255. Layer 3 sits at 255. PrevAlpha falls
  // by the step to 0, clamped: 40 - 30 = 10, then 0. Hidden pictures fade as well.
  const LayerCase cases[] = {
      {"layer 1 rises to the limit",
       1,
       64,
       0,
       255,
       16,
       true,
       true,
       {{16, 32, 48, 64, 64}, {239, 223, 207, 191, 175}}},
      {"layer 0 rises to full strength", 0, 64, 200, 40, 30, true, true, {{230, 255, 255}, {10, 0, 0}}},
      {"layer 2 above the limit drops to it at once", 2, 64, 255, 0, 0, true, false, {{64, 64}, {0, 0}}},
      {"layer 3 is always at full strength",
       3,
       64,
       0,
       255,
       16,
       true,
       true,
       {{255, 255, 255}, {239, 223, 207}}},
      {"a step of 0 freezes both", 0, 64, 100, 50, 0, true, true, {{100, 100}, {50, 50}}},
      {"hidden pictures still fade", 1, 200, 0, 100, 60, false, false, {{60, 120, 180, 200}, {40, 0, 0, 0}}},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.expected.alpha.size(), c.expected.prevAlpha.size());
    RendererFixture f;
    LoadDots(f);
    // Reset first, since it overwrites Slot, Alpha and both shown flags but keeps the fields set
    // after it.
    ResetLayers(*f.renderer, 4);
    PictureLayer& layer = f.renderer->Layers[c.layer];
    layer.Alpha = c.alpha;
    layer.PrevAlpha = c.prevAlpha;
    layer.FadeStep = c.fadeStep;
    layer.Shown = c.shown ? -1 : 0;
    layer.PrevShown = c.prevShown ? -1 : 0;
    // The current dot lands at (100, 50) and the previous one at (200, 60), so each can be read on
    // its own.
    layer.X = 100;
    layer.Y = 50;
    layer.PrevX = 200;
    layer.PrevY = 60;
    for (size_t frame = 0; frame < c.expected.alpha.size(); ++frame) {
      f.Fill(255);
      f.AdvanceAndDrawLayers(c.limit);
      const int alpha = c.expected.alpha[frame];
      const int prevAlpha = c.expected.prevAlpha[frame];
      EXPECT_EQ(layer.Alpha, alpha) << "frame " << frame + 1;
      EXPECT_EQ(layer.PrevAlpha, prevAlpha) << "frame " << frame + 1;
      // A hidden picture leaves the white fill. A shown one reads DrawnAt of the alpha after this
      // frame's advance, e.g. alpha 16 gives 255 - 15 = 240.
      EXPECT_EQ(f.Pixel(100, 50)[0], c.shown ? DrawnAt(alpha) : 255) << "frame " << frame + 1;
      EXPECT_EQ(f.Pixel(200, 60)[0], c.prevShown ? DrawnAt(prevAlpha) : 255) << "frame " << frame + 1;
    }
  }
}

TEST(DrawLayers, DrawsEachLayersOwnSlotsAtTheirPlaces) {
  RendererFixture f;
  LoadDots(f);
  ResetLayers(*f.renderer, 4);
  // After the reset, layer i shows slot 2i now and slot 2i + 1 as previous. With X at 10 + 20i and
  // PrevX at 20 + 20i, no two pictures overlap.
  for (int i = 0; i < PictureLayerCount; ++i) {
    PictureLayer& layer = f.renderer->Layers[i];
    layer.Shown = -1;
    layer.PrevShown = -1;
    layer.PrevAlpha = 255;
    layer.X = static_cast<uint16_t>(10 + 20 * i);
    layer.PrevX = static_cast<uint16_t>(20 + 20 * i);
    // Give the slot a second pixel so that the slot drawn shows.
    f.renderer->Slots[2 * i].Width = 2;
    f.renderer->Slots[2 * i].Runs[0] = 0x41;
  }
  f.AdvanceAndDrawLayers(255);
  // The second column inks only where slot 2i is drawn, so it must show at X + 1 and stay white at
  // PrevX + 1.
  for (int i = 0; i < PictureLayerCount; ++i) {
    EXPECT_LT(f.Pixel(10 + 20 * i, 0)[0], 255) << "current picture of layer " << i;
    EXPECT_LT(f.Pixel(11 + 20 * i, 0)[0], 255) << "current picture of layer " << i << " is slot " << 2 * i;
    EXPECT_LT(f.Pixel(20 + 20 * i, 0)[0], 255) << "previous picture of layer " << i;
    EXPECT_EQ(f.Pixel(21 + 20 * i, 0)[0], 255)
        << "previous picture of layer " << i << " is slot " << 2 * i + 1;
  }
}

TEST(DrawLayers, SkipsThePreviousPictureWhileTheCurrentOneHasNoStrength) {
  RendererFixture f;
  LoadDots(f);
  ResetLayers(*f.renderer, 4);
  PictureLayer& layer = f.renderer->Layers[1];
  // Alpha 0 with step 0 keeps the current picture at no strength. The previous one, though shown
  // at 255, must not be drawn either.
  layer.Alpha = 0;
  layer.FadeStep = 0;
  layer.PrevAlpha = 255;
  layer.PrevShown = -1;
  layer.PrevX = 30;
  f.AdvanceAndDrawLayers(64);
  EXPECT_EQ(layer.Alpha, 0);
  EXPECT_TRUE(InkedPixels(f).empty());
}

TEST(DrawLayers, DrawsTheSameFrameAgainWithoutAdvancingAnything) {
  RendererFixture f;
  LoadDots(f);
  ResetLayers(*f.renderer, 4);
  PictureLayer& layer = f.renderer->Layers[1];
  layer = PictureLayer{.Slot = 2,
                       .PrevX = 200,
                       .PrevY = 60,
                       .PrevSlot = 3,
                       .X = 100,
                       .Y = 50,
                       .Alpha = 32,
                       .FadeStep = 16,
                       .PrevAlpha = 128,
                       .Shown = -1,
                       .PrevShown = -1};
  for (int draw = 0; draw < 3; ++draw) {
    SCOPED_TRACE("draw " + std::to_string(draw + 1));
    f.Fill(255);
    // DrawLayers alone: three draws keep Alpha 32 and PrevAlpha 128 and give DrawnAt(32) = 224 and
    // DrawnAt(128) = 131 every time.
    DrawLayers(*f.renderer);
    EXPECT_EQ(layer.Alpha, 32);
    EXPECT_EQ(layer.PrevAlpha, 128);
    EXPECT_EQ(f.Pixel(100, 50)[0], DrawnAt(32));
    EXPECT_EQ(f.Pixel(200, 60)[0], DrawnAt(128));
  }
}

struct ShowCase {
  std::string name;
  uint8_t layer;
  bool shownBefore;
};

TEST(ShowPicture, MakesTheCurrentPictureThePreviousOneAndLoadsTheNewOneIntoTheOtherSlot) {
  const ShowCase cases[] = {
      {"layer 0, a picture already shown", 0, true},
      {"layer 2, nothing shown yet", 2, false},
      {"layer 3", 3, true},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.name);
    RendererFixture f;
    ResetLayers(*f.renderer, 4);
    PictureLayer& layer = f.renderer->Layers[c.layer];
    layer.X = 11;
    layer.Y = 12;
    layer.Alpha = 200;
    layer.Shown = c.shownBefore ? -1 : 0;
    PictureSpec picture;
    picture.Width = 3;
    picture.Height = 2;
    // The encoded 3 x 2 record is placed at position 8192, which ShowPicture reads.
    const Position record = f.Place(8192, PictureRecordBytes(picture));
    ShowPicture(*f.renderer, c.layer, record, 300, 40, 24);
    // From the reset state, where Slot is 2 x layer, the new picture goes to the pair's other slot
    // and the old slot becomes PrevSlot. For layer 2 that shows slot 5, with slot 4 previous.
    const uint8_t current = static_cast<uint8_t>(2 * c.layer + 1);
    EXPECT_EQ(layer.Slot, current);
    EXPECT_EQ(layer.PrevSlot, 2 * c.layer);
    EXPECT_EQ(layer.Shown, -1);
    // The old Shown, Alpha, X and Y pass to the previous picture. The new one starts at Alpha 0
    // with FadeStep 24.
    EXPECT_EQ(layer.PrevShown, c.shownBefore ? -1 : 0);
    EXPECT_EQ(layer.Alpha, 0);
    EXPECT_EQ(layer.PrevAlpha, 200);
    EXPECT_EQ(layer.FadeStep, 24);
    EXPECT_EQ(layer.X, 300);
    EXPECT_EQ(layer.Y, 40);
    EXPECT_EQ(layer.PrevX, 11);
    EXPECT_EQ(layer.PrevY, 12);
    EXPECT_EQ(f.renderer->Slots[current].Width, 3);
    EXPECT_EQ(f.renderer->Slots[current].Height, 2);
  }
}

TEST(ShowPicture, IgnoresALayerPastTheLast) {
  RendererFixture f;
  ResetLayers(*f.renderer, 4);
  PictureSpec picture;
  picture.Width = 3;
  picture.Height = 2;
  const Position record = f.Place(8192, PictureRecordBytes(picture));
  // PictureLayerCount is one past the last layer, so no layer may change and every slot must keep
  // Width 0.
  ShowPicture(*f.renderer, PictureLayerCount, record, 300, 40, 24);
  for (int i = 0; i < PictureLayerCount; ++i) {
    EXPECT_EQ(f.renderer->Layers[i].Shown, 0) << i;
    EXPECT_EQ(f.renderer->Layers[i].Slot, 2 * i) << i;
  }
  for (const PictureSlot& slot : f.renderer->Slots) EXPECT_EQ(slot.Width, 0);
}

TEST(ResetLayers, ResetsTheFirstLayersAndKeepsTheirPlacesAndFades) {
  struct Case {
    int32_t count;
    int layersReset;
  };
  // Counts below 0 reset nothing, and counts above the layer count reset every layer, so 9 resets
  // the same four as 4.
  const Case cases[] = {{4, 4}, {3, 3}, {1, 1}, {0, 0}, {-1, 0}, {9, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count));
    RendererFixture f;
    for (PictureLayer& layer : f.renderer->Layers) {
      // Every field starts at a value no reset gives, so both kept and reset fields show up.
      layer = PictureLayer{.Slot = 9,
                           .PrevX = 3,
                           .PrevY = 4,
                           .PrevSlot = 9,
                           .X = 5,
                           .Y = 6,
                           .Alpha = 7,
                           .FadeStep = 8,
                           .PrevAlpha = 9,
                           .Shown = -1,
                           .PrevShown = -1};
    }
    ResetLayers(*f.renderer, c.count);
    for (int i = 0; i < PictureLayerCount; ++i) {
      const PictureLayer& layer = f.renderer->Layers[i];
      const bool reset = i < c.layersReset;
      // A reset layer gets Slot 2i, PrevSlot 2i + 1, Alpha 255 and both shown flags 0. Places,
      // FadeStep and PrevAlpha stay as they were on every layer.
      EXPECT_EQ(layer.Slot, reset ? 2 * i : 9) << i;
      EXPECT_EQ(layer.PrevSlot, reset ? 2 * i + 1 : 9) << i;
      EXPECT_EQ(layer.Alpha, reset ? 255 : 7) << i;
      EXPECT_EQ(layer.Shown, reset ? 0 : -1) << i;
      EXPECT_EQ(layer.PrevShown, reset ? 0 : -1) << i;
      EXPECT_EQ(layer.X, 5);
      EXPECT_EQ(layer.Y, 6);
      EXPECT_EQ(layer.PrevX, 3);
      EXPECT_EQ(layer.PrevY, 4);
      EXPECT_EQ(layer.FadeStep, 8);
      EXPECT_EQ(layer.PrevAlpha, 9);
    }
  }
}

}  // namespace
}  // namespace washi::testing
