// The keyboard on a page: the highlight over the page's items, presses from
// Return, Space, Enter and the digits, skipping with Ctrl held, and the
// keys of the window itself (M, F1, ?, Ctrl+Q).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/player/form_fixture.h"

namespace washi::testing {
namespace {

// Three choices down the page, bare paper at its top-left corner.
PageTargets ChoicePage() {
  PageTargets page;
  // Start tells this page apart from others; the highlight survives a relist only while it stays
  // the same.
  page.Start = 100;
  page.Count = 3;
  page.Items[0] = {1, 200, 120};
  page.Items[1] = {2, 200, 160};
  page.Items[2] = {3, 200, 200};
  // Return with no highlight steps at (0, 0), so that point marks a press on bare paper in the
  // expectations.
  page.PaperX = 0;
  page.PaperY = 0;
  return page;
}

// A normal page without choices: any press goes on.
PageTargets PlainPage(Position start) {
  PageTargets page;
  page.Start = start;
  // PressContinues is what lets a held Ctrl press; ChoicePage leaves it unset, and the skip test
  // shows no press there.
  page.PressContinues = true;
  page.PaperX = 3;
  page.PaperY = 4;
  return page;
}

struct Point {
  int16_t x;
  int16_t y;
  // Defaulted equality lets EXPECT_EQ compare points; calls wrap them in parentheses because the
  // braces hold a comma that the macro would split.
  friend bool operator==(const Point&, const Point&) = default;
};

// The form on a page, one turn in, so that it has listed the page's items.
struct KeyboardFixture : FormFixture {
  explicit KeyboardFixture(const PageTargets& page) {
    Create();
    // With no highlight, each step gets this pointer, which the expectations read as (500, 284),
    // 16 rows up from the form point.
    platform.pointer = Screen(500, 300);
    engine.page = page;
    RunTurns(1);
  }
  // The keys, then one turn; the step that turn made.
  FakeEngine::Step AfterKeys(const std::vector<KeyStroke>& keys) {
    // Each key goes down and straight back up with no modifier, so a Ctrl stroke does not stay
    // held after the turn.
    platform.Soon([keys](WindowEvents& events) {
      for (const KeyStroke& key : keys) {
        events.KeyDown(key);
        events.KeyUp({key.Pressed, ModifierNone, false});
      }
    });
    RunTurns(1);
    // at() throws if the turn made no step, so a turn that stepped nothing fails the test instead
    // of reading past the end.
    return engine.steps.at(0);
  }
};

TEST(KeyboardPress, EachKeyPressesWhatItShould) {
  const KeyStroke Tab{Key::Tab}, ShiftTab{Key::Tab, ModifierShift}, Return{Key::Return}, Space{Key::Space},
      Enter{Key::KeypadEnter}, Up{Key::Up}, Down{Key::Down}, Left{Key::Left}, Right{Key::Right};
  struct Case {
    const char* what;
    std::vector<KeyStroke> keys;
    bool pressed;
    Point at;  // where the step gets the pointer
  };
  // Left and Up move back as Shift+Tab does, and Right and Down move forward. From no highlight,
  // Left lands on item 2 and Right then wraps to item 0 at (200, 120). A digit presses without
  // Return, and a highlight with no press only moves the step point.
  const Case kCases[] = {
      {"Return with nothing highlighted presses bare paper", {Return}, true, {0, 0}},
      {"Tab highlights the first item, Space presses it", {Tab, Space}, true, {200, 120}},
      {"Shift+Tab highlights the last item, Enter presses it", {ShiftTab, Enter}, true, {200, 200}},
      {"Tab goes round to the first item again", {Tab, Tab, Tab, Tab, Return}, true, {200, 120}},
      {"Down, Down, Up", {Down, Down, Up, Return}, true, {200, 120}},
      {"Left from none is the last, Right goes round", {Left, Right, Return}, true, {200, 120}},
      {"Right twice", {Right, Right, Return}, true, {200, 160}},
      {"2 presses the second choice", {{Key::Digit2}}, true, {200, 160}},
      {"3 presses the third choice", {{Key::Digit3}}, true, {200, 200}},
      {"4 with three choices does nothing", {{Key::Digit4}}, false, {500, 300 - 16}},
      {"a highlight alone shows on the item, without a press", {Tab, Down}, false, {200, 160}},
      {"other keys do nothing", {{Key::Other}, {Key::Q}}, false, {500, 300 - 16}},
  };
  for (const Case& c : kCases) {
    KeyboardFixture f(ChoicePage());
    const FakeEngine::Step step = f.AfterKeys(c.keys);
    // Every press in this table comes out as the left button.
    EXPECT_EQ(step.buttons, c.pressed ? ButtonLeft : ButtonNone) << c.what;
    EXPECT_EQ((Point{step.x, step.y}), c.at) << c.what;
  }
}

TEST(KeyboardPress, DigitsCountOnlyTheChoices) {
  // A memo page: a choice, the delete item, another choice.
  PageTargets page = ChoicePage();
  // Item 1 now belongs to MemoDeleteGroup, so digit 2 skips it and presses the third item at (200,
  // 200).
  page.Items[1].Group = MemoDeleteGroup;
  KeyboardFixture f(page);
  const FakeEngine::Step step = f.AfterKeys({{Key::Digit2}});
  EXPECT_EQ(step.buttons, ButtonLeft);
  EXPECT_EQ((Point{step.x, step.y}), (Point{200, 200}));
}

TEST(KeyboardHighlight, StaysOnItsItemUntilThePointerMoves) {
  KeyboardFixture f(ChoicePage());
  // Tab highlights item 0, and the turns after keep stepping at (200, 120) while the pointer
  // stands still.
  f.AfterKeys({{Key::Tab}});
  f.RunTurns(3);
  for (const FakeEngine::Step& step : f.engine.steps) EXPECT_EQ((Point{step.x, step.y}), (Point{200, 120}));
  // One pixel of pointer movement drops the highlight, so the Return after it presses bare paper.
  f.platform.pointer = f.Screen(501, 300);
  f.RunTurns(2);
  EXPECT_EQ((Point{f.engine.steps[0].x, f.engine.steps[0].y}), (Point{501, 300 - 16}));
  const FakeEngine::Step afterwards = f.AfterKeys({{Key::Return}});
  EXPECT_EQ((Point{afterwards.x, afterwards.y}), (Point{0, 0})) << "nothing highlighted: bare paper";
}

TEST(KeyboardHighlight, AMousePressLandsWhereThePointerIsAndDropsTheHighlight) {
  KeyboardFixture f(ChoicePage());
  f.AfterKeys({{Key::Tab}});
  // The click lands where the pointer is, not on the highlighted item, and the next turn still
  // steps at the pointer, so the highlight is gone.
  f.platform.Soon([](WindowEvents& events) { events.MouseDown(MouseButton::Left, 500, 300); });
  f.RunTurns(2);
  EXPECT_EQ(f.engine.steps[0].buttons, ButtonLeft);
  EXPECT_EQ((Point{f.engine.steps[0].x, f.engine.steps[0].y}), (Point{500, 300 - 16}));
  EXPECT_EQ((Point{f.engine.steps[1].x, f.engine.steps[1].y}), (Point{500, 300 - 16}));
}

TEST(KeyboardHighlight, FollowsItsItemOnTheSamePageAndGoesWithTheNextPage) {
  KeyboardFixture f(ChoicePage());
  f.AfterKeys({{Key::Tab}, {Key::Tab}});  // the choice of group 2
  // The page is rebuilt where it stands (a memo stored): the item moved.
  f.engine.page.Items[1] = {2, 240, 170};
  f.RunTurns(2);
  EXPECT_EQ((Point{f.engine.steps[1].x, f.engine.steps[1].y}), (Point{240, 170}));
  // Another page: no highlight.
  f.engine.page.Start = 900;
  f.RunTurns(2);
  EXPECT_EQ((Point{f.engine.steps[1].x, f.engine.steps[1].y}), (Point{500, 300 - 16}));
}

TEST(KeyboardSkip, HeldCtrlPressesBarePaperOnEachTurnThatGoesOn) {
  struct Case {
    const char* what;
    PageTargets page;
    bool presses;
  };
  // PlainPage goes on with any press, and ChoicePage waits for a choice; only the first turns a
  // held Ctrl into a left press at (3, 4) on every turn.
  const Case kCases[] = {
      {"a page that goes on", PlainPage(5), true},
      {"a page of choices stops it", ChoicePage(), false},
  };
  for (const Case& c : kCases) {
    KeyboardFixture f(c.page);
    // Only the key down is sent, so Ctrl stays held through the four turns until the key up below.
    f.platform.Soon([](WindowEvents& events) { events.KeyDown({Key::Control, ModifierControl, false}); });
    f.RunTurns(4);
    for (const FakeEngine::Step& step : f.engine.steps) {
      EXPECT_EQ(step.buttons, c.presses ? ButtonLeft : ButtonNone) << c.what;
      if (c.presses) {
        EXPECT_EQ((Point{step.x, step.y}), (Point{3, 4})) << c.what;
      }
    }
    f.platform.Soon([](WindowEvents& events) { events.KeyUp({Key::Control, ModifierNone, false}); });
    f.RunTurns(2);
    EXPECT_EQ(f.engine.steps[1].buttons, ButtonNone) << c.what << ": let go, it stops";
  }
}

TEST(KeyboardWindow, CtrlQQuitsAsTheCloseSpotDoes) {
  KeyboardFixture f(PlainPage(5));
  f.platform.Soon([](WindowEvents& events) { events.KeyDown({Key::Q, ModifierControl, false}); });
  // A full second of running yields at most one step, because Ctrl+Q ends the loop and the
  // application terminates without failing.
  f.RunFor(1000);
  EXPECT_TRUE(f.fields.FQuit);
  EXPECT_TRUE(f.app.Terminated());
  EXPECT_FALSE(f.app.Failed());
  EXPECT_LE(f.engine.steps.size(), 1u);
}

TEST(KeyboardWindow, MMutesAndUnmutesTheTracks) {
  KeyboardFixture f(PlainPage(5));
  f.platform.Soon([](WindowEvents& events) {
    events.KeyDown({Key::M, ModifierNone, false});
    events.KeyDown({Key::M, ModifierNone, true});  // the key held: repeats change nothing
  });
  f.RunTurns(1);
  EXPECT_TRUE(f.media.muted);
  EXPECT_TRUE(f.tracks.Muted());
  // A fresh press of M toggles the mute back off.
  f.KeySoon(Key::M);
  f.RunTurns(1);
  EXPECT_FALSE(f.media.muted);
}

TEST(KeyboardWindow, F1AndQuestionMarkOpenTheHelpCardWhileTheSceneClockWaits) {
  for (const Key key : {Key::F1, Key::QuestionMark}) {
    KeyboardFixture f(ChoicePage());
    // The help box takes five seconds to answer, and the scene clock must not count that time.
    f.platform.answerAfterMs = 5000;
    f.RunTurns(1);
    // The scene tick of the last step before the card opens.
    const uint32_t before = f.engine.steps.back().tick;
    f.KeySoon(key);
    // A key meant for the page while the card is open is not taken.
    f.KeyAt(f.platform.now + 100, Key::Tab);
    f.RunTurns(2);
    ASSERT_EQ(f.platform.boxTexts.size(), 1u);
    const std::string& card = f.platform.boxTexts[0];
    // Each of these texts must appear somewhere on the one card shown.
    for (const char* mention : {"Return", "Tab", "1 to 9", "Ctrl", "Page Up", "M:", "F1", "Escape freezes",
                                "Ctrl+Q", "/saves/game/ユーザー情報.ico"})
      EXPECT_NE(card.find(mention), std::string::npos) << mention;
    // Five seconds pass in real time, yet at most 17 ticks separate the last step before the card
    // from the first step after it.
    EXPECT_LE(f.engine.steps[0].tick - before, 17u) << "five seconds of reading cost the scene nothing";
    // The step stays at the pointer, so the Tab sent while the card was open set no highlight.
    EXPECT_EQ((Point{f.engine.steps[1].x, f.engine.steps[1].y}), (Point{500, 300 - 16})) << "no highlight";
  }
}

}  // namespace
}  // namespace washi::testing
