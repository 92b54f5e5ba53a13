// Looking back: earlier pages shown again exactly as they were left, one
// step per notch or key, up to a hundred, with the scene paused and its
// clock held, the title strip marked, and a click or Return coming back.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "player/dog_ear.h"
#include "tests/player/form_fixture.h"

namespace washi::testing {
namespace {

// Page n of the fake scene: colours of its own at every pixel, in patches,
// so that no two pages and few places look alike.
std::array<uint8_t, 3> PagePixel(int32_t page, int32_t x, int32_t y) {
  return {static_cast<uint8_t>(page * 7 + x / 16), static_cast<uint8_t>(page * 13 + y / 8),
          static_cast<uint8_t>(page)};
}
void PaintRow(int32_t page, int32_t y, uint8_t* row) {
  for (int32_t x = 0; x < PageColumns; ++x, row += 3) {
    const std::array<uint8_t, 3> pixel = PagePixel(page, x, y);
    row[0] = pixel[0];
    row[1] = pixel[1];
    row[2] = pixel[2];
  }
}

struct LookBackFixture : FormFixture {
  LookBackFixture() {
    app.StartTimers();
    Create();
    platform.pointer = Screen(500, 300);
  }
  // The scene moves on to page n, which stands for `turns` turns.
  void ShowPage(int32_t page, size_t turns = 2) {
    engine.page.Start = static_cast<Position>(page);
    engine.paint = [page](int32_t y, uint8_t* row) { PaintRow(page, y, row); };
    RunTurns(turns);
  }
  // Whether `draw` shows page n, the dog-ear aside (it shows the desktop).
  static bool Shows(const FakePlatform::DrawCall& draw, int32_t page) {
    for (int32_t y = 0; y < PageRows; ++y)
      for (int32_t x = 0; x < PageColumns; ++x) {
        if (InDogEar(x, y + TitleStripHeight)) continue;
        const std::array<uint8_t, 3> want = PagePixel(page, x, y);
        const uint8_t* got = draw.Pixel(x, y);
        if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) return false;
      }
    return true;
  }
  // The pages that the page draws since `from` showed, in order, each
  // once however often it was drawn again (a repaint draws it anew), and
  // leaving out the present drawn before anything else.
  std::vector<int32_t> PagesDrawn(size_t from, int32_t present) const {
    std::vector<int32_t> shown;
    const auto draws = platform.PageDraws();
    for (size_t i = from; i < draws.size(); ++i) {
      int32_t page = -1;
      for (int32_t n = 1; n <= present && page < 0; ++n)
        if (Shows(*draws[i], n)) page = n;
      if (shown.empty() && page == present) continue;
      if (shown.empty() || shown.back() != page) shown.push_back(page);
    }
    return shown;
  }
};

void Wheel(FormFixture& f, uint32_t at, int32_t notches) {
  f.platform.At(at, [notches](WindowEvents& events) { events.MouseWheel(notches); });
}

TEST(LookBack, EachNotchOrKeyShowsTheNextPageBackExactlyAsItWasLeftThenComesForward) {
  struct Case {
    const char* what;
    bool keys;
  };
  for (const Case& c : {Case{"the wheel", false}, Case{"Page Up and Page Down", true}}) {
    LookBackFixture f;
    for (int32_t page = 1; page <= 3; ++page) f.ShowPage(page);
    const size_t before = f.platform.PageDraws().size();
    const uint32_t t = f.platform.now;
    auto step = [&](uint32_t at, int32_t back) {
      if (c.keys) {
        f.KeyAt(at, back > 0 ? Key::PageUp : Key::PageDown);
      } else {
        Wheel(f, at, back);
      }
    };
    step(t + 100, +1);  // page 2
    step(t + 200, +1);  // page 1
    step(t + 300, +1);  // nothing older: stays
    step(t + 400, -1);  // page 2
    step(t + 500, -1);  // the present, page 3
    f.RunFor(700);
    EXPECT_EQ(f.PagesDrawn(before, 3), (std::vector<int32_t>{2, 1, 2, 3})) << c.what;
  }
}

TEST(LookBack, TheScenePausesAndItsClockResumesWhereItStopped) {
  LookBackFixture f;
  f.ShowPage(1);
  f.ShowPage(2);
  const uint32_t t = f.platform.now;
  std::vector<uint32_t> stepsAt;  // real time of each step
  Wheel(f, t + 100, +1);
  Wheel(f, t + 5100, -1);
  f.engine.steps.clear();
  f.peer.SetQuit(false);
  f.engine.onStep = [&f, &stepsAt](size_t) { stepsAt.push_back(f.platform.now); };
  f.platform.At(t + 5500, [&f](WindowEvents&) { f.peer.SetQuit(true); });
  f.form.Timer2Timer();

  size_t last = 0;  // the last step before looking back
  while (last + 1 < stepsAt.size() && stepsAt[last + 1] < t + 100) ++last;
  ASSERT_LT(last + 1, stepsAt.size());
  EXPECT_GE(stepsAt[last + 1], t + 5100) << "no step while looking back";
  // The scene's clock stood still for exactly the five seconds in the past.
  const uint32_t realGap = stepsAt[last + 1] - stepsAt[last];
  const uint32_t sceneGap = f.engine.steps[last + 1].tick - f.engine.steps[last].tick;
  EXPECT_EQ(sceneGap, realGap - 5000) << "five seconds in the past cost the scene nothing";
  EXPECT_LE(sceneGap, 2u * 17) << "the turn before the first notch and the turn after the last";
}

TEST(LookBack, KeepsTheLastHundredPages) {
  LookBackFixture f;
  for (int32_t page = 1; page <= 105; ++page) f.ShowPage(page, 1);
  const size_t before = f.platform.PageDraws().size();
  Wheel(f, f.platform.now + 50, +500);
  f.RunFor(100);
  // Pages 1 to 104 were left; the hundred newest are 5 to 104.
  EXPECT_EQ(f.PagesDrawn(before, 105), (std::vector<int32_t>{5, 105}));
  EXPECT_EQ(f.PagesDrawn(before, 105).size(), 2u) << "no page in between";
}

TEST(LookBack, ClickOrReturnComesBackAndIsTakenByNothingElse) {
  struct Case {
    const char* what;
    std::function<void(WindowEvents&)> press;
  };
  const Case kCases[] = {
      {"a click on the page", [](WindowEvents& events) { events.MouseDown(MouseButton::Left, 300, 200); }},
      {"Return", [](WindowEvents& events) { events.KeyDown({Key::Return}); }},
      {"Space", [](WindowEvents& events) { events.KeyDown({Key::Space}); }},
  };
  for (const Case& c : kCases) {
    LookBackFixture f;
    f.ShowPage(1);
    f.ShowPage(2);
    const size_t before = f.platform.PageDraws().size();
    Wheel(f, f.platform.now + 50, +1);
    f.platform.At(f.platform.now + 150, c.press);
    f.RunFor(300);
    EXPECT_EQ(f.PagesDrawn(before, 2), (std::vector<int32_t>{1, 2})) << c.what;
    for (const FakeEngine::Step& step : f.engine.steps) EXPECT_EQ(step.buttons, ButtonNone) << c.what;
  }
}

TEST(LookBack, TheTitleStripShowsThePastAndThePageStaysTheScenes) {
  LookBackFixture f;
  f.ShowPage(1);
  f.ShowPage(2);
  const size_t before = f.platform.draws.size();
  Wheel(f, f.platform.now + 50, +1);
  Wheel(f, f.platform.now + 150, -1);
  f.RunFor(300);
  std::vector<bool> stripsAged;  // the title strip drawn in another tone than grey
  for (size_t i = before; i < f.platform.draws.size(); ++i) {
    const FakePlatform::DrawCall& draw = f.platform.draws[i];
    if (draw.y != 0 || draw.height != TitleStripHeight) continue;
    const uint8_t* face = draw.Pixel(300, 8);
    stripsAged.push_back(face[0] != face[2]);
  }
  EXPECT_EQ(stripsAged, (std::vector<bool>{true, false}));
}

TEST(LookBack, APageRebuiltWhereItStandsIsOnePage) {
  LookBackFixture f;
  f.ShowPage(1);
  // A memo page rebuilt from its start: the same page, drawn anew.
  f.engine.paint = [](int32_t y, uint8_t* row) { PaintRow(9, y, row); };
  f.RunTurns(2);
  const size_t before = f.platform.PageDraws().size();
  Wheel(f, f.platform.now + 50, +1);
  f.RunFor(200);
  EXPECT_TRUE(f.PagesDrawn(before, 9).empty()) << "nothing to look back at";
  EXPECT_EQ(f.engine.steps.size(), 12u) << "the scene went on all along";
}

TEST(LookBack, EscapeLeavesThePresentOnTheFrozenPage) {
  LookBackFixture f;
  f.ShowPage(1);
  f.ShowPage(2);
  const size_t before = f.platform.PageDraws().size();
  Wheel(f, f.platform.now + 50, +1);
  f.platform.At(f.platform.now + 150, [&f](WindowEvents&) { f.platform.escapeDown = true; });
  f.engine.onStep = nullptr;
  f.peer.SetQuit(false);
  f.form.Timer2Timer();  // until Escape ends the loop
  EXPECT_EQ(f.PagesDrawn(before, 2), (std::vector<int32_t>{1, 2}));
  // Afterwards the wheel does nothing: the scene is frozen.
  const size_t after = f.platform.PageDraws().size();
  f.form.FormMouseWheel(+1);
  EXPECT_EQ(f.platform.PageDraws().size(), after);
}

}  // namespace
}  // namespace washi::testing
