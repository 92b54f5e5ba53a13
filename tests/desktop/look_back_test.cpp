// Looking back on a real X server: the wheel shows the previous page's exact
// pixels, marks the title strip, and a click comes back to the present.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/desktop/player_fixture.h"

namespace washi::desktop {
namespace {

constexpr int32_t Left = 223;
constexpr int32_t Top = 65;

using LookBackTest = PlayerTest;

bool TitleStripIsGrey(const Screenshot& shot) {
  const uint8_t* face = shot.At(Left + 400, Top + 8);
  return face[0] == face[1] && face[1] == face[2];
}

TEST_F(LookBackTest, TheWheelShowsThePreviousPageExactlyAndAClickComesBack) {
  StartPlayer(WriteTwoPages);
  const Screenshot first = WaitForSettledPage();
  PointerTo(Left + 320, Top + 250);
  session.Run("xdotool click 1");
  const Screenshot second = WaitForSettledPage();
  ASSERT_NE(PagePixels(second, Left, Top), PagePixels(first, Left, Top)) << "the page went on";
  ASSERT_TRUE(TitleStripIsGrey(second));

  session.Run("xdotool click 4");  // the wheel, one notch up
  const Screenshot past = WaitForSettledPage();
  EXPECT_EQ(PagePixels(past, Left, Top), PagePixels(first, Left, Top)) << "the first page, pixel for pixel";
  EXPECT_FALSE(TitleStripIsGrey(past)) << "the title strip says the view is the past";
  // Kept in the build folder, to look at the title strip.
  session.Run("import -window root " + std::filesystem::current_path().string() + "/looking-back.png");

  session.Run("xdotool click 1");
  const Screenshot present = WaitForSettledPage();
  EXPECT_EQ(PagePixels(present, Left, Top), PagePixels(second, Left, Top)) << "back to the present";
  EXPECT_TRUE(TitleStripIsGrey(present));
  EXPECT_EQ(InkOnPage(present, Left, Top), 4 * 30 * 30) << "the click was not taken by the scene";
}

}  // namespace
}  // namespace washi::desktop
