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

bool Reached(uint32_t now, uint32_t due) {
  return static_cast<int32_t>(now - due) >= 0;
}

// The longest sleep through resting turns, in seconds: a waiting page looks
// again now and then, and the clock's wrap-around stays far ahead of it.
constexpr uint64_t LongestSleepSeconds = 10;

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
    // A settled page would give the same frame turn after turn: sleep until
    // something changes or the page would move on by itself.
    turns += SleepThroughRestingTurns(paceStart, turns, perSecond);
    application_.WaitUntil(TurnDue(paceStart, turns, perSecond));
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

  // The handlers may have moved the window: the page position uses where it
  // is now.
  const ScreenPoint after = platform_.WindowPosition();
  const int16_t pageX = Wrap16(pointer.X - after.X);
  const int16_t pageY = Wrap16(Wrap16(pointer.Y - after.Y) - TitleStripHeight);
  const uint32_t tick = platform_.Milliseconds();
  turnPointer_ = pointer;
  turnWindow_ = after;

  if (TurnRests(pageX, pageY, tick)) {
    // The engine would draw the frame it drew last; only the dog-ear may
    // have a new backdrop to show, or the window a repaint to make.
    ++restingTurns_;
    lastRestingTick_ = tick;
  } else {
    if (restingTurns_ != 0) engine_.SkipRestingTurns(restingTurns_, lastRestingTick_);
    restingTurns_ = 0;
    engine_.StepFrame(pageX, pageY, FButtonFlags, tick);
    steppedX_ = pageX;
    steppedY_ = pageY;
    steppedTick_ = tick;
    rest_ = options_.TurnsPerSecond != 0 ? engine_.RestAhead(pageX, pageY) : RestSpan{};
  }

  CopyDogEar(*FBackdrop, *FFrameBuffer);
  backdropShown_ = backdropVersion_;
  PresentFrame();
}

bool TForm1::TurnRests(int16_t x, int16_t y, uint32_t tick) const {
  // Tick 0 restarts the engine's clock: that turn is always stepped.
  return FButtonFlags == ButtonNone && x == steppedX_ && y == steppedY_ && tick != 0 &&
         restingTurns_ < rest_.Turns && tick - steppedTick_ <= rest_.Ms;
}

bool TForm1::TurnMayDiffer() {
  return FQuit || FButtonFlags != ButtonNone || !pageShown_ || backdropShown_ != backdropVersion_ ||
         !(platform_.PointerPosition() == turnPointer_) || !(platform_.WindowPosition() == turnWindow_);
}

uint64_t TForm1::SleepThroughRestingTurns(uint32_t paceStart, uint64_t next, uint32_t perSecond) {
  if (restingTurns_ >= rest_.Turns || TurnMayDiffer()) return 0;
  // The coming turns rest while the engine's span lasts, each at about its
  // due time; none is slept through across the clock's wrap-around.
  const uint64_t most = std::min<uint64_t>(rest_.Turns - restingTurns_, LongestSleepSeconds * perSecond);
  uint64_t resting = 0;
  for (; resting < most; ++resting) {
    const uint32_t due = TurnDue(paceStart, next + resting, perSecond);
    if (due == 0 || due < steppedTick_ || due - steppedTick_ > rest_.Ms) break;
  }
  if (resting == 0) return 0;

  application_.WaitUntil(TurnDue(paceStart, next + resting, perSecond), [this] { return TurnMayDiffer(); });

  // The turns whose time has come meanwhile were slept through; the rest
  // run as usual.
  const uint32_t now = platform_.Milliseconds();
  uint64_t passed = 0;
  while (passed < resting && Reached(now, TurnDue(paceStart, next + passed, perSecond))) ++passed;
  if (passed != 0) {
    restingTurns_ += static_cast<uint32_t>(passed);
    lastRestingTick_ = TurnDue(paceStart, next + passed - 1, perSecond);
  }
  return passed;
}

void TForm1::PresentFrame() {
  const size_t rowBytes = FFrameBuffer->RowBytes();
  // Only the rows that changed since the page was last shown go to the
  // window: a line fading in, the caret, the dog-ear after a capture.
  int32_t first = 0;
  int32_t end = PageRows;
  if (options_.TurnsPerSecond != 0 && pageShown_ && !shownPage_.empty()) {
    first = PageRows;
    end = 0;
    for (int32_t row = 0; row < PageRows; ++row) {
      if (std::memcmp(FFrameBuffer->ScanLine(row), &shownPage_[row * rowBytes], rowBytes) == 0) continue;
      first = std::min(first, row);
      end = row + 1;
    }
    if (first >= end) return;
  }
  platform_.DrawPixels(0, TitleStripHeight + first, PageColumns, end - first, FFrameBuffer->ScanLine(first),
                       FFrameBuffer->Stride());
  if (!shownPage_.empty()) {
    for (int32_t row = first; row < end; ++row)
      std::memcpy(&shownPage_[row * rowBytes], FFrameBuffer->ScanLine(row), rowBytes);
    pageShown_ = true;
  }
}

}  // namespace washi
