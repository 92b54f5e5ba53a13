#include <algorithm>
#include <cstring>

#include "shell/dog_ear.h"
#include "shell/form.h"

namespace washi {

namespace {

// Truncation to 16 bits, wrapping as the engine's coordinates do.
int16_t Wrap16(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
}

// When turns are paced, when the next one is due: `turns` turns after the
// tick `start`, at `perSecond` turns a second, without drift.
uint32_t TurnDue(uint32_t start, uint64_t turns, uint32_t perSecond) {
  return start + static_cast<uint32_t>(turns * 1000 / perSecond);
}

}  // namespace

void TForm1::Timer2Timer() {
  Timer2.Enabled = false;
  if (!FCreated) {
    // Start-up failed: show the blank page once; there is no scene to play.
    if (FFrameBuffer) PresentFrame();
    return;
  }

  const uint32_t perSecond = options_.TurnsPerSecond;
  uint32_t paceStart = platform_.Milliseconds();
  uint64_t turns = 0;
  loopRunning_ = true;
  struct LoopEnd {
    TForm1& form;
    // However the loop ends (Escape, the close spot, an error), the page it
    // leaves on the screen is the present one.
    ~LoopEnd() {
      form.loopRunning_ = false;
      if (form.LookingBack()) form.ReturnToPresent();
    }
  } loopEnd{*this};
  while (!FQuit) {
    RunTurn();
    if (perSecond == 0) continue;
    // A loop without a pause keeps a core busy even while a page waits for
    // a click. Scene timing comes from the tick, not from the number of
    // turns, so waiting between turns changes nothing else.
    ++turns;
    const uint32_t now = platform_.Milliseconds();
    uint32_t due = TurnDue(paceStart, turns, perSecond);
    if (static_cast<int32_t>(now - due) > static_cast<int32_t>(1000 / perSecond)) {
      // Far behind (a long message box, a slow machine): start the rhythm
      // afresh rather than rushing through the missed turns.
      paceStart = now;
      turns = 0;
      due = now;
    }
    application_.WaitUntil(due);
  }
}

void TForm1::RunTurn() {
  const ScreenPoint pointer = platform_.PointerPosition();
  const ScreenPoint before = platform_.WindowPosition();
  int32_t x = pointer.X - before.X;
  int32_t y = pointer.Y - before.Y;

  application_.ProcessMessages();

  x = std::clamp(x, 0, WindowWidth - 1);
  y = std::clamp(y, 0, WindowHeight - 1);
  platform_.SetCursor(IsBlackInChildMap(x, y) ? CursorPen : CursorArrow);

  // While the reader looks back the scene is paused: no step.
  if (LookingBack()) {
    ShowPastPage();
    return;
  }

  // The handlers may have moved the window: the page position uses where it
  // is now.
  const ScreenPoint after = platform_.WindowPosition();
  int32_t px = pointer.X - after.X;
  int32_t py = pointer.Y - after.Y;
  KeyboardPoint(pointer, px, py);
  const uint32_t tick = sceneClock_.Now(platform_.Milliseconds());
  engine_.StepFrame(Wrap16(px), Wrap16(Wrap16(py) - TitleStripHeight), FButtonFlags, tick);
  AfterStep();

  CopyDogEar(*FBackdrop, *FFrameBuffer);
  PresentFrame();
}

void TForm1::PresentFrame() {
  const size_t rowBytes = FFrameBuffer->RowBytes();
  if (options_.TurnsPerSecond != 0 && pageShown_ && !shownPage_.empty()) {
    bool unchanged = true;
    for (int32_t row = 0; row < PageRows && unchanged; ++row)
      unchanged = std::memcmp(FFrameBuffer->ScanLine(row), &shownPage_[row * rowBytes], rowBytes) == 0;
    if (unchanged) return;
  }
  platform_.DrawPixels(0, TitleStripHeight, PageColumns, PageRows, FFrameBuffer->ScanLine(0),
                       FFrameBuffer->Stride());
  if (!shownPage_.empty()) {
    for (int32_t row = 0; row < PageRows; ++row)
      std::memcpy(&shownPage_[row * rowBytes], FFrameBuffer->ScanLine(row), rowBytes);
    pageShown_ = true;
  }
}

}  // namespace washi
