#pragma once

// A form on the fake platform with a stand-in engine that records each
// frame step and paints the page one flat grey (or as a test says), on a
// page whose clickable items the test sets.

#include <cstring>
#include <functional>
#include <vector>

#include "player/application.h"
#include "player/form.h"
#include "tests/player/fake_platform.h"
#include "tests/support/fake_media_player.h"

namespace washi::testing {

class FakeEngine : public SceneEngine {
 public:
  struct Step {
    int16_t x;
    int16_t y;
    uint8_t buttons;  // as handed in
    uint32_t tick;
  };
  std::vector<Step> steps;
  uint8_t* row0 = nullptr;
  int32_t direction = 0;
  uint8_t shade = 100;                       // the grey each step paints
  std::function<void()> onInit;              // runs first in InitEngine; may throw
  std::function<void(size_t count)> onStep;  // runs at the end of each StepFrame; may throw
  // Paints the page instead of `shade`: row `y`, 640 pixels of blue, green
  // and red.
  std::function<void(int32_t y, uint8_t* row)> paint;
  // What ListPageTargets reports: the page as the last step left it.
  PageTargets page;
  std::vector<uint8_t> paper = std::vector<uint8_t>(static_cast<size_t>(PageColumns) * PageRows, 200);
  // What RestAhead answers after every step (nothing rests by default), and
  // the turns left out that the form accounted for.
  RestSpan rest{};
  struct Skip {
    uint32_t turns;
    uint32_t tick;
  };
  std::vector<Skip> skips;

  void InitEngine(uint8_t* first, int32_t dir) override {
    if (onInit) onInit();
    row0 = first;
    direction = dir;
  }
  void StepFrame(int16_t x, int16_t y, uint8_t& buttons, uint32_t tick) override {
    steps.push_back({x, y, buttons, tick});
    buttons = 0;
    for (int32_t row = 0; row < PageRows; ++row) {
      uint8_t* out = row0 + row * direction * PageColumns * 3;
      if (paint) {
        paint(row, out);
      } else {
        std::memset(out, shade, PageColumns * 3);
      }
    }
    if (onStep) onStep(steps.size());
  }
  void ListPageTargets(PageTargets& targets) override { targets = page; }
  const uint8_t* PaperGrey() override { return paper.data(); }
  RestSpan RestAhead(int16_t, int16_t) override { return rest; }
  void SkipRestingTurns(uint32_t turns, uint32_t tick) override { skips.push_back({turns, tick}); }
};

// The tests' door to the form's private fields: they read them all, and set
// the two that start a case halfway through a sequence.
class FormPeer {
 public:
  explicit FormPeer(TForm1& form) : form_(form) {}
  const FormFields& Fields() const { return form_; }
  void SetShadowStep(int32_t step) { form_.FShadowStep = step; }
  void SetQuit(bool quit) { form_.FQuit = quit; }

 private:
  TForm1& form_;
};

struct FormFixture {
  explicit FormFixture(uint32_t turnsPerSecond = 60)
      : form(platform, app, engine, {"/game/", turnsPerSecond, "/saves/game/ユーザー情報.ico", &tracks}) {}

  FakeMediaPlayer media;
  TrackPlayer tracks{media, "/game/"};

  FakePlatform platform;
  Application app{platform};
  FakeEngine engine;
  TForm1 form;
  FormPeer peer{form};
  const FormFields& fields = peer.Fields();

  // FormCreate, with the shape calls it makes forgotten.
  void Create() {
    form.FormCreate();
    platform.shapes.clear();
  }
  // Runs `turns` turns of the main loop, then stops it.
  void RunTurns(size_t turns) {
    engine.steps.clear();
    peer.SetQuit(false);
    engine.onStep = [this, turns](size_t count) {
      if (count >= turns) peer.SetQuit(true);
    };
    form.Timer2Timer();
  }
  // Runs the main loop for `ms` milliseconds of the fake clock, however
  // many steps that makes (none while the reader looks back).
  void RunFor(uint32_t ms) {
    engine.steps.clear();
    engine.onStep = nullptr;
    peer.SetQuit(false);
    platform.At(platform.now + ms, [this](WindowEvents&) { peer.SetQuit(true); });
    form.Timer2Timer();
  }
  // A key pressed and let go, delivered by the first pump at or after `at`.
  void KeyAt(uint32_t at, Key key, uint8_t modifiers = ModifierNone) {
    platform.At(at, [key, modifiers](WindowEvents& events) {
      events.KeyDown({key, modifiers, false});
      events.KeyUp({key, modifiers, false});
    });
  }
  void KeySoon(Key key, uint8_t modifiers = ModifierNone) { KeyAt(platform.now, key, modifiers); }
  // Screen position of a client pixel.
  ScreenPoint Screen(int32_t x, int32_t y) const {
    return {platform.position.X + x, platform.position.Y + y};
  }
  void PressAt(MouseButton button, int32_t x, int32_t y) {
    platform.pointer = Screen(x, y);
    form.FormMouseDown(button, x, y);
  }
};

}  // namespace washi::testing
