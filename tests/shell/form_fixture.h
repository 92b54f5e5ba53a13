#pragma once

// A form on the fake platform with a stand-in engine that records each
// frame step and paints the page one flat grey.

#include <cstring>
#include <functional>
#include <vector>

#include "shell/application.h"
#include "shell/form.h"
#include "tests/shell/fake_platform.h"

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
    for (int32_t row = 0; row < PageRows; ++row)
      std::memset(row0 + row * direction * PageColumns * 3, shade, PageColumns * 3);
    if (onStep) onStep(steps.size());
  }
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
      : form(platform, app, engine, {"/game/", turnsPerSecond}) {}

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
