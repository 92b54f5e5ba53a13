// Presses, moves and releases on the form: what reaches the engine, what
// drags, what closes and what goes through to the window beneath.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/player/form_fixture.h"

namespace washi::testing {
namespace {

// Where a press lands: on the page, on the title strip, on the close spot, or through to the
// window beneath.
enum class Outcome { Page, Drag, Close, Through };

struct PressCase {
  const char* name;
  int32_t x;
  int32_t y;
  MouseButton button;
  Outcome outcome;
  // Page flags by button: right 1, left 2, middle 3.
  uint8_t flags;  // for Page
};

// In window coordinates, the cases put the title strip at rows 0 to 15, with the close spot at
// columns 621 to 639. The page takes rows 16 to 367 of columns 0 to 639, and the shadow strips lie
// beyond. The two top corner pixels and the dog-ear let presses through.
const PressCase kPresses[] = {
    {"page top row, left", 300, 16, MouseButton::Left, Outcome::Page, 2},
    {"page, right", 300, 200, MouseButton::Right, Outcome::Page, 1},
    {"page, middle", 300, 200, MouseButton::Middle, Outcome::Page, 3},
    {"page bottom right", 639, 367, MouseButton::Left, Outcome::Page, 2},
    {"title strip bottom row", 300, 15, MouseButton::Left, Outcome::Drag, 0},
    {"title strip, right button", 10, 3, MouseButton::Right, Outcome::Drag, 0},
    {"last column before the close spot", 620, 5, MouseButton::Left, Outcome::Drag, 0},
    {"first column of the close spot", 621, 5, MouseButton::Left, Outcome::Close, 0},
    {"close spot, bottom right", 639, 15, MouseButton::Middle, Outcome::Close, 0},
    {"top-left corner pixel", 0, 0, MouseButton::Left, Outcome::Through, 0},
    {"top-right corner pixel", 639, 0, MouseButton::Left, Outcome::Through, 0},
    {"next to the top-left corner", 1, 0, MouseButton::Left, Outcome::Drag, 0},
    {"dog-ear, first pixel of its first row", 597, 32, MouseButton::Left, Outcome::Through, 0},
    {"dog-ear, last pixel of its first row", 619, 32, MouseButton::Left, Outcome::Through, 0},
    {"left of the dog-ear", 596, 32, MouseButton::Left, Outcome::Page, 2},
    {"right of the dog-ear", 620, 32, MouseButton::Left, Outcome::Page, 2},
    {"dog-ear, last row", 621, 63, MouseButton::Left, Outcome::Through, 0},
    {"below the dog-ear", 621, 64, MouseButton::Left, Outcome::Page, 2},
    {"right shadow strip", 640, 100, MouseButton::Left, Outcome::Through, 0},
    {"right shadow strip beside the title", 650, 5, MouseButton::Left, Outcome::Through, 0},
    {"bottom shadow strip", 10, 368, MouseButton::Right, Outcome::Through, 0},
    {"shadow corner", 655, 383, MouseButton::Left, Outcome::Through, 0},
};

class PressTest : public ::testing::TestWithParam<PressCase> {};

// Only a page press sets button flags. A drag press and a close press both start dragging, and a
// close press also quits and terminates. A press that goes through asks what lies beneath that
// screen point, activates it and writes its handle into the caption.
TEST_P(PressTest, PressIsSortedByWhereItLands) {
  const PressCase& c = GetParam();
  FormFixture f;
  f.Create();
  f.platform.windowBeneath = 4242;
  f.PressAt(c.button, c.x, c.y);

  // A press anywhere other than the page must leave FButtonFlags at 0.
  EXPECT_EQ(f.fields.FButtonFlags, c.outcome == Outcome::Page ? c.flags : 0);
  EXPECT_EQ(f.fields.FDragging, c.outcome == Outcome::Drag || c.outcome == Outcome::Close);
  EXPECT_EQ(f.fields.FQuit, c.outcome == Outcome::Close);
  EXPECT_EQ(f.app.Terminated(), c.outcome == Outcome::Close);
  if (c.outcome == Outcome::Through) {
    ASSERT_EQ(f.platform.activated.size(), 1u);
    EXPECT_EQ(f.platform.activated[0], 4242);
    EXPECT_EQ(f.platform.beneathQueries[0], f.Screen(c.x, c.y));
    EXPECT_EQ(f.platform.caption, "4242");
  } else {
    EXPECT_TRUE(f.platform.activated.empty());
  }
  // Every press remembers the pointer for a drag, whatever it does.
  EXPECT_EQ(f.fields.FDragX, f.Screen(c.x, c.y).X);
  EXPECT_EQ(f.fields.FDragY, f.Screen(c.x, c.y).Y);
}

INSTANTIATE_TEST_SUITE_P(Presses, PressTest, ::testing::ValuesIn(kPresses),
                         [](const ::testing::TestParamInfo<PressCase>& param) {
                           // Parameter names must be identifiers, so every character that is not a
                           // letter or digit becomes an underscore.
                           std::string name = param.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// With no window set beneath, the query is still made, but nothing is activated and the caption
// keeps "Form1".
TEST(PressThrough, NothingBeneathDoesNothing) {
  FormFixture f;
  f.Create();
  f.PressAt(MouseButton::Left, 645, 100);
  EXPECT_EQ(f.platform.beneathQueries.size(), 1u);
  EXPECT_TRUE(f.platform.activated.empty());
  EXPECT_EQ(f.platform.caption, "Form1");
  EXPECT_EQ(f.fields.FButtonFlags, 0);
}

TEST(PressThrough, HandleIsWrittenAsSignedDecimal) {
  FormFixture f;
  f.Create();
  // The caption must carry the minus sign for a negative handle.
  f.platform.windowBeneath = -17;
  f.PressAt(MouseButton::Left, 0, 0);
  EXPECT_EQ(f.platform.caption, "-17");
}

// The first title press switches to the compact shape with a redraw and stops the shadow refresh.
// A later title press, once already compact, sets no new shape.
TEST(TitlePress, GivesTheCompactShapeOnceAndStopsTheShadowRefresh) {
  FormFixture f;
  f.Create();
  f.peer.SetShadowStep(7);
  f.PressAt(MouseButton::Left, 100, 5);
  ASSERT_EQ(f.platform.shapes.size(), 1u);
  ASSERT_TRUE(f.platform.shapes[0].region.has_value());
  EXPECT_EQ(f.platform.shapes[0].region->size(), 400u);  // the compact shape
  EXPECT_TRUE(f.platform.shapes[0].redraw);
  EXPECT_EQ(f.fields.FRegionState, WindowShape::Compact);
  EXPECT_EQ(f.fields.FShadowStep, 0);

  // The release ends the drag, so the second press is a fresh one.
  f.form.FormMouseUp(MouseButton::Left, 100, 40);
  f.PressAt(MouseButton::Left, 100, 5);
  EXPECT_EQ(f.platform.shapes.size(), 1u) << "already compact: no new shape";
}

// The press at window (100, 5) is screen (323, 70). The pointer then moves by (30, 20), taking the
// window from (223, 65) to (253, 85). The next move is (−3, +10) from the new drag point, giving
// (250, 95), and each move becomes the next drag point.
TEST(Drag, WindowFollowsThePointerPixelForPixel) {
  FormFixture f;
  f.Create();
  f.PressAt(MouseButton::Left, 100, 5);  // screen (323, 70)
  f.peer.SetShadowStep(3);
  f.platform.pointer = {353, 90};
  f.form.FormMouseMove(130, 25);
  EXPECT_EQ(f.platform.position, (ScreenPoint{253, 85}));
  EXPECT_EQ(f.fields.FShadowStep, 0) << "every drag step stops the refresh";
  f.platform.pointer = {350, 100};
  f.form.FormMouseMove(97, 15);
  EXPECT_EQ(f.platform.position, (ScreenPoint{250, 95}));
  EXPECT_EQ(f.fields.FDragX, 350);
  EXPECT_EQ(f.fields.FDragY, 100);
}

// A press on the page starts no drag, so a later move neither moves the window nor touches the
// shadow step.
TEST(Drag, MovesWithoutAPressDoNothing) {
  FormFixture f;
  f.Create();
  f.PressAt(MouseButton::Left, 300, 200);  // the page: no drag
  f.peer.SetShadowStep(3);
  f.platform.pointer = {400, 400};
  f.form.FormMouseMove(377, 335);
  EXPECT_TRUE(f.platform.moves.empty());
  EXPECT_EQ(f.fields.FShadowStep, 3);
}

struct ReleaseCase {
  int32_t y;
  int32_t stepBefore;
  int32_t stepAfter;
};

class ReleaseTest : public ::testing::TestWithParam<ReleaseCase> {};

// Any button's release ends the drag. The refresh starts, with the step going from 0 to 1, only
// when the step was 0 and the release is at y 17 or above, such as 17 or −40; 18 and 300 do not
// start it. A step already running is left as it is.
TEST_P(ReleaseTest, ReleaseNearTheTopStartsARefresh) {
  const ReleaseCase& c = GetParam();
  for (MouseButton button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
    FormFixture f;
    f.Create();
    f.PressAt(MouseButton::Left, 100, 5);
    f.peer.SetShadowStep(c.stepBefore);
    f.form.FormMouseUp(button, 100, c.y);
    EXPECT_FALSE(f.fields.FDragging);
    EXPECT_EQ(f.fields.FShadowStep, c.stepAfter) << "release at y " << c.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Releases, ReleaseTest,
                         ::testing::Values(ReleaseCase{17, 0, 1}, ReleaseCase{18, 0, 0},
                                           ReleaseCase{-40, 0, 1}, ReleaseCase{0, 5, 5},
                                           ReleaseCase{300, 0, 0}));

// Left and then right presses are both handled in the first turn's message step, and the later
// right press's flag, 1, replaces the left's. The engine takes the press, so the second turn's
// step sees 0.
TEST(PagePresses, OnlyTheLaterOfTwoPressesBetweenTurnsReachesTheEngine) {
  FormFixture f;
  f.Create();
  f.platform.pointer = f.Screen(300, 200);
  f.platform.Soon([](WindowEvents& events) { events.MouseDown(MouseButton::Left, 300, 200); });
  f.platform.Soon([](WindowEvents& events) { events.MouseDown(MouseButton::Right, 300, 200); });
  f.RunTurns(2);
  ASSERT_EQ(f.engine.steps.size(), 2u);
  EXPECT_EQ(f.engine.steps[0].buttons, 1) << "a press in the message step is seen by the same turn";
  EXPECT_EQ(f.engine.steps[1].buttons, 0) << "the engine took the press";
}

}  // namespace
}  // namespace washi::testing
