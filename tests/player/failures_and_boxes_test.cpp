// Start-up that fails, exceptions inside a turn, and the modal boxes during
// which the form takes no input but its timers and paint go on.

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/player/form_fixture.h"

namespace washi::testing {
namespace {

// The throw from InitEngine reaches the user as one box; the fake clock only moves while
// RunMainForm waits on it, so the elapsed time equals answerAfterMs, and nothing of the window or
// the loop may have started.
TEST(StartupFailure, ShowsOneBoxThenEndsTheProgramWithoutAWindow) {
  FormFixture f;
  f.engine.onInit = [] { throw std::runtime_error("ファイル Block/DIV0/Block0.dat は開けません"); };
  f.platform.answerAfterMs = 300;
  const uint32_t start = f.platform.now;
  RunMainForm(f.platform, f.app, f.form);

  ASSERT_EQ(f.platform.boxTexts.size(), 1u);
  EXPECT_EQ(f.platform.boxTexts[0], "ファイル Block/DIV0/Block0.dat は開けません");
  EXPECT_EQ(f.platform.now - start, 300u) << "the program ends as the box is answered";
  EXPECT_TRUE(f.app.Failed());
  EXPECT_FALSE(f.fields.FCreated);
  EXPECT_FALSE(f.platform.shown) << "no empty window after a start that failed";
  EXPECT_TRUE(f.platform.shapes.empty());
  EXPECT_TRUE(f.engine.steps.empty()) << "no main loop";
  EXPECT_TRUE(f.platform.captures.empty()) << "no shadow";
  EXPECT_EQ(f.platform.showCursorCalls, 1) << "FormDestroy ran";
}

TEST(StartupFailure, ARunThatStartedAndEndedWellHasNotFailed) {
  FormFixture f;
  // A close request 500 ms in ends the run the ordinary way, as the contrast to the failed start.
  f.platform.At(f.platform.now + 500, [](WindowEvents& events) { events.CloseRequested(); });
  RunMainForm(f.platform, f.app, f.form);
  EXPECT_TRUE(f.platform.shown);
  EXPECT_FALSE(f.app.Failed());
}

TEST(TurnFailure, ErrorBoxEndsTheLoopForGoodWhileTheWindowKeepsWorking) {
  FormFixture f;
  // The tenth step throws; its box is answered 200 ms later, well before the drag at 1.5 s and the
  // press at 3 s.
  f.engine.onStep = [](size_t count) {
    if (count == 10) throw std::runtime_error("ファイル CD/Track3.wav は開けません");
  };
  f.platform.answerAfterMs = 200;
  const uint32_t start = f.platform.now;
  // Dragging the title strip from (100, 5) to (90, 0) moves the window by (-10, -5), from the
  // fake's starting {223, 65} to {213, 60}.
  f.platform.At(start + 1500, [&f](WindowEvents& events) {
    f.platform.pointer = f.Screen(100, 5);
    events.MouseDown(MouseButton::Left, 100, 5);
    f.platform.pointer = f.Screen(90, 0);
    events.MouseMove(90, 0);
    events.MouseUp(MouseButton::Left, 90, 0);
  });
  // A press at (630, 5) lands on the close spot, which is what leaves the application terminated.
  f.platform.At(start + 3000, [&f](WindowEvents& events) {
    f.platform.pointer = f.Screen(630, 5);
    events.MouseDown(MouseButton::Left, 630, 5);
  });
  RunMainForm(f.platform, f.app, f.form);

  EXPECT_EQ(f.engine.steps.size(), 10u) << "no turn after the failing one";
  ASSERT_EQ(f.platform.boxTexts.size(), 1u);
  EXPECT_EQ(f.platform.boxTexts[0], "ファイル CD/Track3.wav は開けません");
  EXPECT_FALSE(f.form.Timer2.Enabled);
  EXPECT_EQ(f.platform.position, (ScreenPoint{213, 60})) << "dragging still works";
  EXPECT_EQ(f.platform.captures.size(), 2u) << "the shadow at start, and again after the drag";
  EXPECT_TRUE(f.app.Terminated());
  EXPECT_TRUE(f.app.Failed()) << "the program is to end with the failure status";
}

TEST(ModalBox, FormTakesNoInputWhileTimersAndPaintGoOn) {
  FormFixture f;
  f.app.StartTimers();
  f.Create();
  f.platform.answerAfterMs = 600;
  // Inside the first step, ShowMessage keeps the loop waiting on its box; the press and paint
  // queued just before are delivered by the box's own pumps, so the form must ignore the press yet
  // serve the paint and keep its shadow timers running.
  f.engine.onStep = [&f](size_t count) {
    if (count == 1) {
      // The interpreter's message, from inside the frame step.
      f.platform.pointer = f.Screen(300, 200);
      f.platform.Soon([](WindowEvents& events) {
        events.MouseDown(MouseButton::Left, 300, 200);
        events.Paint();
      });
      f.platform.pumps = 0;
      f.app.ShowMessage("無効命令発見99");
      EXPECT_EQ(f.fields.FButtonFlags, 0) << "the press was not taken";
      EXPECT_FALSE(f.platform.draws.empty()) << "paint was served";
      EXPECT_EQ(f.platform.captures.size(), 1u) << "the shadow timers ran";
    }
    // The second step stops the loop; that step's buttons must read 0, showing the press made
    // during the box never reached the form.
    if (count == 2) f.peer.SetQuit(true);
  };
  // Cleared so the draws checked inside the box come only from pumps after Create.
  f.platform.draws.clear();
  f.form.Timer2Timer();
  ASSERT_EQ(f.platform.boxTexts.size(), 1u);
  EXPECT_EQ(f.platform.boxTexts[0], "無効命令発見99");
  EXPECT_EQ(f.engine.steps.size(), 2u);
  EXPECT_EQ(f.engine.steps[1].buttons, 0);
}

TEST(ModalBox, APressRightAfterTheAnswerReachesTheForm) {
  FormFixture f;
  f.Create();
  f.platform.answerAfterMs = 300;
  // Answered and pressed on the close spot within one pump: the press
  // comes after the box has gone.
  f.platform.At(f.platform.now + 300, [&f](WindowEvents& events) {
    f.platform.pointer = f.Screen(630, 5);
    events.MouseDown(MouseButton::Left, 630, 5);
  });
  f.app.ShowMessage("無効命令発見99");
  EXPECT_EQ(f.platform.OpenBoxCount(), 0);
  EXPECT_TRUE(f.fields.FQuit) << "the press on the close spot was dropped";
  EXPECT_TRUE(f.app.Terminated());
}

// The box is answered and a press follows within the same pump of the queue:
// the box is gone, so the press is the form's.
TEST(ModalBox, APressRightAfterTheAnswerIsTheForms) {
  FormFixture f;
  f.Create();
  f.platform.answerAfterMs = 300;
  f.platform.pointer = f.Screen(300, 200);
  f.platform.At(f.platform.now + 300,
                [](WindowEvents& events) { events.MouseDown(MouseButton::Left, 300, 200); });
  f.app.ShowMessage("無効命令発見99");
  EXPECT_EQ(f.platform.OpenBoxCount(), 0);
  EXPECT_EQ(f.fields.FButtonFlags, ButtonLeft);
}

TEST(ModalBox, ExceptionInAHandlerIsShownAndTheOthersGoOn) {
  FormFixture f;
  f.Create();
  struct Throwing : WindowEvents {
    void MouseDown(MouseButton, int32_t, int32_t) override { throw std::runtime_error("broken press"); }
    void MouseMove(int32_t, int32_t) override {}
    void MouseUp(MouseButton, int32_t, int32_t) override {}
    void Paint() override { ++paints; }
    void CloseRequested() override {}
    int paints = 0;
  } handlers;
  f.app.SetMainForm(handlers);
  f.platform.answerAfterMs = 50;
  f.platform.Soon([](WindowEvents& events) {
    events.MouseDown(MouseButton::Left, 1, 1);
    events.Paint();
  });
  f.app.ProcessMessages();
  EXPECT_EQ(f.platform.boxTexts, (std::vector<std::string>{"broken press"}));
  EXPECT_EQ(handlers.paints, 1);
  // The main form is set back so the application no longer refers to the local handlers once they
  // go out of scope.
  f.app.SetMainForm(f.form);
}

}  // namespace
}  // namespace washi::testing
