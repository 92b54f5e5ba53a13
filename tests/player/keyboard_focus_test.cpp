// The keyboard's hold on a page on its own: where the highlight goes, which
// point each step gets, and what a new listing of the page keeps.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "player/keyboard_focus.h"

namespace washi {
namespace {

// Two choices around a memo item that is no choice, bare paper at (5, 6).
PageTargets MixedPage(uint16_t block = 1, bool pressContinues = false) {
  PageTargets page;
  page.Block = block;
  // Block and Start together tell pages apart; Relist calls a change in either one a new page.
  page.Start = 10;
  page.PressContinues = pressContinues;
  page.Count = 3;
  // Items list group, then x and y; each step point in the table below is one of these x and y
  // pairs.
  page.Items[0] = {1, 100, 20};
  // The middle item's group lies past LastLabelGroup, so PressChoice does not count it: choice 1
  // lands on item 2 and a choice 2 is refused. MoveHighlight still stops on it.
  page.Items[1] = {static_cast<uint8_t>(LastLabelGroup + 1), 110, 30};
  page.Items[2] = {2, 120, 40};
  // Bare paper is the point that Return without a highlight, and a Ctrl skip, give to the step.
  page.PaperX = 5;
  page.PaperY = 6;
  return page;
}

KeyboardFocus FocusOn(const PageTargets& page) {
  KeyboardFocus focus;
  // The first listing fills an empty focus and is never counted as a new page, so the focus
  // returned starts with no highlight on this page.
  focus.Relist([&](PageTargets& listed) { listed = page; });
  return focus;
}

// A highlight holds only while StepPoint sees the pointer where MoveHighlight saw it (see the
// "pointer moved" case), so every call here passes this same point.
constexpr ScreenPoint Pointer{300, 300};

TEST(KeyboardFocusTest, HighlightMovesRoundTheItems) {
  struct Case {
    const char* name;
    std::vector<int32_t> moves;
    int32_t highlight;
  };
  // Moves count round three items from no highlight: +1 gives 0, then -7 gives (0 - 7) mod 3 = 2;
  // a first -1 lands on the last item, 2.
  const Case cases[] = {
      {"first move forward takes the first item", {+1}, 0},
      {"first move back takes the last item", {-1}, 2},
      {"forward past the last wraps to the first", {+1, +1, +1, +1}, 0},
      {"back past the first wraps to the last", {+1, -1}, 2},
      {"a long step wraps as often as it must", {+1, -7}, 2},
  };
  for (const Case& c : cases) {
    // A fresh focus for each case, so no highlight carries over from the case before.
    KeyboardFocus focus = FocusOn(MixedPage());
    for (int32_t move : c.moves) focus.MoveHighlight(move, Pointer);
    EXPECT_EQ(focus.Highlight(), c.highlight) << c.name;
  }
}

// With nothing listed there is no item to move to, so the highlight stays NoHighlight rather than
// going to 0.
TEST(KeyboardFocusTest, NoItemsNoHighlight) {
  KeyboardFocus focus;
  focus.MoveHighlight(+1, Pointer);
  EXPECT_EQ(focus.Highlight(), KeyboardFocus::NoHighlight);
}

TEST(KeyboardFocusTest, StepPointFollowsPressCtrlAndHighlight) {
  struct Case {
    const char* name;
    bool pressContinues;
    bool control;
    uint8_t buttons;          // already pressed by the mouse
    int32_t highlightMoves;   // forward moves before the step
    int32_t choice;           // a digit's choice, or -1
    bool press;               // Return
    ScreenPoint pointer;      // at the step
    bool given;
    int16_t x, y;
    uint8_t buttonsAfter;
  };
  // Two forward moves land on the memo item at (110, 30). The Ctrl skip fills in ButtonLeft only
  // where the page lets a press go on and the mouse holds no button. Each case that gives nothing
  // leaves x and y at 0.
  const Case cases[] = {
      {"nothing: the pointer's point", false, false, ButtonNone, 0, -1, false, Pointer, false, 0, 0, ButtonNone},
      {"highlight: its item's point", false, false, ButtonNone, 2, -1, false, Pointer, true, 110, 30, ButtonNone},
      {"pointer moved: the highlight lets go", false, false, ButtonNone, 1, -1, false, {301, 300}, false, 0, 0,
       ButtonNone},
      {"Return on the highlight presses its item", false, false, ButtonNone, 3, -1, true, Pointer, true, 120, 40,
       ButtonNone},
      {"Return with no highlight presses paper", false, false, ButtonNone, 0, -1, true, Pointer, true, 5, 6,
       ButtonNone},
      {"the second choice skips the memo item", false, false, ButtonNone, 0, 1, false, Pointer, true, 120, 40,
       ButtonNone},
      {"Ctrl where a press goes on skips", true, true, ButtonNone, 0, -1, false, Pointer, true, 5, 6, ButtonLeft},
      {"Ctrl on a page of choices does not", false, true, ButtonNone, 0, -1, false, Pointer, false, 0, 0,
       ButtonNone},
      {"Ctrl with the mouse pressed leaves its press", true, true, ButtonRight, 0, -1, false, Pointer, false, 0, 0,
       ButtonRight},
  };
  for (const Case& c : cases) {
    KeyboardFocus focus = FocusOn(MixedPage(1, c.pressContinues));
    focus.SetControlHeld(c.control);
    for (int32_t i = 0; i < c.highlightMoves; ++i) focus.MoveHighlight(+1, Pointer);
    if (c.choice >= 0) {
      EXPECT_TRUE(focus.PressChoice(c.choice)) << c.name;
    }
    if (c.press) focus.Press();
    // StepPoint reads and writes the buttons, so each case starts from its own copy.
    uint8_t buttons = c.buttons;
    // Starting at zero shows that a step which gives nothing leaves x and y alone.
    int16_t x = 0;
    int16_t y = 0;
    EXPECT_EQ(focus.StepPoint(c.pointer, buttons, x, y), c.given) << c.name;
    EXPECT_EQ(x, c.x) << c.name;
    EXPECT_EQ(y, c.y) << c.name;
    EXPECT_EQ(buttons, c.buttonsAfter) << c.name;
  }
}

TEST(KeyboardFocusTest, KeyPressIsSteppedOnceAndMouseCancelsIt) {
  KeyboardFocus focus = FocusOn(MixedPage());
  EXPECT_FALSE(focus.PressChoice(2));  // only two choices
  // With no highlight, Return leaves a press waiting. WantsStep reports it, the first StepPoint
  // delivers it, and the second gives nothing, so a key press is stepped only once.
  focus.Press();
  EXPECT_TRUE(focus.WantsStep(KeyboardFocus::NoHighlight));
  uint8_t buttons = ButtonLeft;
  int16_t x = 0;
  int16_t y = 0;
  EXPECT_TRUE(focus.StepPoint(Pointer, buttons, x, y));
  EXPECT_FALSE(focus.StepPoint(Pointer, buttons, x, y));
  EXPECT_FALSE(focus.WantsStep(KeyboardFocus::NoHighlight));

  focus.MoveHighlight(+1, Pointer);
  focus.Press();
  // A mouse action drops both the highlight and the Return still waiting.
  focus.MouseTookOver();
  EXPECT_EQ(focus.Highlight(), KeyboardFocus::NoHighlight);
  EXPECT_FALSE(focus.StepPoint(Pointer, buttons, x, y));
}

TEST(KeyboardFocusTest, RelistKeepsTheItemOnlyOnTheSamePage) {
  struct Case {
    const char* name;
    PageTargets next;
    bool newPage;
    int32_t highlight;
  };
  PageTargets moved = MixedPage();
  // The memo item now stands first: the highlight follows its group.
  std::swap(moved.Items[0], moved.Items[1]);
  // Only one item stays listed, so the highlighted memo item at index 1 is gone.
  PageTargets gone = MixedPage();
  gone.Count = 1;
  PageTargets otherStart = MixedPage();
  otherStart.Start = 11;
  const Case cases[] = {
      {"the same page keeps the item", MixedPage(), false, 1},
      {"a rebuilt page finds the item where it went", moved, false, 0},
      {"an item no longer listed drops the highlight", gone, false, KeyboardFocus::NoHighlight},
      {"another block is a new page", MixedPage(2), true, KeyboardFocus::NoHighlight},
      {"another start is a new page", otherStart, true, KeyboardFocus::NoHighlight},
  };
  for (const Case& c : cases) {
    // Each case starts with the memo item highlighted, two moves in.
    KeyboardFocus focus = FocusOn(MixedPage());
    focus.MoveHighlight(+1, Pointer);
    focus.MoveHighlight(+1, Pointer);  // the memo item
    ASSERT_EQ(focus.Highlight(), 1);
    // Relist returns true only for a new page, and a new page drops the highlight whatever it
    // lists.
    EXPECT_EQ(focus.Relist([&](PageTargets& page) { page = c.next; }), c.newPage) << c.name;
    EXPECT_EQ(focus.Highlight(), c.highlight) << c.name;
  }
}

TEST(KeyboardFocusTest, FirstListingIsNoNewPage) {
  KeyboardFocus focus;
  // Even block 7 counts as no change when nothing was listed before.
  EXPECT_FALSE(focus.Relist([](PageTargets& page) { page = MixedPage(7); }));
}

}  // namespace
}  // namespace washi
