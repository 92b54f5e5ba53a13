// Looking back on a real X server: the wheel shows the previous page's exact
// pixels, marks the title strip, and a click comes back to the present.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/desktop/player_fixture.h"

namespace washi::desktop {
namespace {

using LookBackTest = PlayerTest;

bool TitleStripIsGrey(const Screenshot& shot) {
  const uint8_t* face = shot.At(Left + 400, Top + 8);
  return face[0] == face[1] && face[1] == face[2];
}

TEST_F(LookBackTest, TheWheelShowsThePreviousPageExactlyAndAClickComesBack) {
  StartPlayer(WriteTwoPages);
  auto ink = [](int32_t amount) {
    return [amount](const Screenshot& shot) { return InkOnPage(shot, Left, Top) == amount; };
  };
  const Screenshot first = WaitForPage(ink(8 * 16 * 16));
  PointerTo(Left + 320, Top + 250);
  session.Run("xdotool click 1");
  const Screenshot second = WaitForPage(ink(4 * 30 * 30));
  ASSERT_NE(PagePixels(second, Left, Top), PagePixels(first, Left, Top)) << "the page went on";
  ASSERT_TRUE(TitleStripIsGrey(second));

  session.Run("xdotool click 4");  // the wheel, one notch up
  // The state checked below, once it is whole: the strip is painted before
  // the page.
  const Screenshot past = WaitForPage([&](const Screenshot& shot) {
    return !TitleStripIsGrey(shot) && PagePixels(shot, Left, Top) == PagePixels(first, Left, Top);
  });
  EXPECT_EQ(PagePixels(past, Left, Top), PagePixels(first, Left, Top)) << "the first page, pixel for pixel";
  EXPECT_FALSE(TitleStripIsGrey(past)) << "the title strip says the view is the past";
  // Kept in the build folder, to look at the title strip.
  session.Run("import -window root " + std::filesystem::current_path().string() + "/looking-back.png");

  session.Run("xdotool click 1");
  const Screenshot present = WaitForPage([&](const Screenshot& shot) {
    return TitleStripIsGrey(shot) && PagePixels(shot, Left, Top) == PagePixels(second, Left, Top);
  });
  EXPECT_EQ(PagePixels(present, Left, Top), PagePixels(second, Left, Top)) << "back to the present";
  EXPECT_TRUE(TitleStripIsGrey(present));
  EXPECT_EQ(InkOnPage(present, Left, Top), 4 * 30 * 30) << "the click was not taken by the scene";
}

}  // namespace
}  // namespace washi::desktop
