#include <algorithm>
#include <cstring>
#include <iterator>

#include "player/dog_ear.h"
#include "player/form.h"

namespace washi {

namespace {

// Truncation to 16 bits, wrapping as the engine's coordinates do.
int16_t Wrap16(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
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
  pacing_.Saw(pointer, after, lookBack_.PagesBack());

  // While the reader looks back the scene is paused: no step.
  if (LookingBack()) {
    if (backdropShown_ != backdropVersion_) {
      // A new capture: the past page's dog-ear shows the desktop as it is.
      lookBack_.ShowAgain();
      backdropShown_ = backdropVersion_;
    }
    ShowPastPage();
    return;
  }

  int32_t px = pointer.X - after.X;
  int32_t py = pointer.Y - after.Y;
  KeyboardPoint(pointer, px, py);
  pacing_.SetHighlight(focus_.Highlight());
  const int16_t pageX = Wrap16(px);
  const int16_t pageY = Wrap16(Wrap16(py) - TitleStripHeight);
  const uint32_t tick = sceneClock_.Now(platform_.Milliseconds());

  if (pacing_.Rests(FButtonFlags, pageX, pageY, tick)) {
    // The engine would draw the frame it drew last; only the dog-ear may
    // have a new backdrop to show, or the window a repaint to make.
    pacing_.Rested(tick);
  } else {
    uint32_t restingTurns = 0;
    uint32_t lastRestingTick = 0;
    if (pacing_.TakeRestingTurns(restingTurns, lastRestingTick))
      engine_.SkipRestingTurns(restingTurns, lastRestingTick);
    engine_.StepFrame(pageX, pageY, FButtonFlags, tick);
    const SceneEngine::Rows drawn = engine_.StepChangedRows();
    FrameRowsWritten(drawn.Top, drawn.Bottom);
    pacing_.Stepped(pageX, pageY, tick, options_.TurnsPerSecond != 0 ? engine_.RestAhead(pageX, pageY) : RestSpan{});
    AfterStep();
  }

  // A step that redraws only some rows leaves the dog-ear of the last turn
  // in the others; it is copied afresh on every turn all the same.
  CopyDogEar(*FBackdrop, *FFrameBuffer);
  FrameRowsWritten(
      DogEarFirstWindowRow - TitleStripHeight,
      DogEarFirstWindowRow - TitleStripHeight + static_cast<int32_t>(std::size(DogEarSpans)) - 1);
  backdropShown_ = backdropVersion_;
  PresentFrame();
}

void TForm1::FrameRowsWritten(int32_t top, int32_t bottom) {
  if (top >= bottom) return;
  if (unshownTop_ >= unshownBottom_) {
    unshownTop_ = top;
    unshownBottom_ = bottom;
    return;
  }
  unshownTop_ = std::min(unshownTop_, top);
  unshownBottom_ = std::max(unshownBottom_, bottom);
}

bool TForm1::TurnMayDiffer() {
  if (FQuit || FButtonFlags != ButtonNone || backdropShown_ != backdropVersion_ ||
      pacing_.SeesChange(platform_.PointerPosition(), platform_.WindowPosition(), lookBack_.PagesBack()))
    return true;
  if (LookingBack()) return !lookBack_.Shown();
  // A key's press, a moved highlight, or Ctrl held where a press goes on.
  return !pageShown_ || focus_.WantsStep(pacing_.Highlight());
}

uint64_t TForm1::SleepThroughRestingTurns(uint32_t paceStart, uint64_t next, uint32_t perSecond) {
  if (TurnMayDiffer()) return 0;
  // While the reader looks back the scene stands still with its clock held:
  // the loop sleeps until the view changes, and the turns it sleeps through
  // are none of the scene's.
  const bool past = LookingBack();
  if (!past && !pacing_.RestLeft()) return 0;
  // The scene's clock runs behind the system's by the time it was held; the
  // turns to come are due at these scene ticks unless it is held again.
  const uint32_t start = platform_.Milliseconds();
  const uint32_t behind = start - sceneClock_.Now(start);
  const uint64_t resting = pacing_.RestingAhead(paceStart, next, perSecond, behind, past);
  if (resting == 0) return 0;

  application_.WaitUntil(TurnDue(paceStart, next + resting, perSecond), [this] { return TurnMayDiffer(); });

  // The turns whose time has come meanwhile were slept through; the rest
  // run as usual. While looking back they count by the system's clock; else
  // by the scene's: should the reader have started looking back meanwhile,
  // the turns after that moment are not the scene's.
  const uint32_t now = platform_.Milliseconds();
  if (past) return pacing_.SleptThrough(paceStart, next, resting, perSecond, now, 0, false);
  return pacing_.SleptThrough(paceStart, next, resting, perSecond, sceneClock_.Now(now), behind, true);
}

void TForm1::PresentFrame() {
  const size_t rowBytes = FFrameBuffer->RowBytes();
  // Only the rows that changed since the page was last shown go to the
  // window (a line fading in, the caret, the dog-ear after a capture): each
  // run of changed rows as a band of its own, all bands in one request.
  RegionRect bands[MostBandsShown];
  size_t count = 0;
  // Every row that may have changed is looked at, and then none may differ.
  const int32_t top = unshownTop_;
  const int32_t bottom = unshownBottom_;
  unshownTop_ = unshownBottom_ = 0;
  if (options_.TurnsPerSecond != 0 && pageShown_ && !shownPage_.empty()) {
    for (int32_t row = top; row < bottom; ++row) {
      if (std::memcmp(FFrameBuffer->ScanLine(row), &shownPage_[row * rowBytes], rowBytes) == 0) continue;
      // A row that continues the last band joins it; past the most bands, the
      // last one reaches down to take in the rest.
      if (count != 0 && (bands[count - 1].Bottom == row || count == MostBandsShown)) {
        bands[count - 1].Bottom = row + 1;
        continue;
      }
      bands[count++] = RegionRect{0, row, PageColumns, row + 1};
    }
    if (count == 0) return;
  } else {
    bands[count++] = RegionRect{0, 0, PageColumns, PageRows};
  }
  platform_.DrawPixelRects(0, TitleStripHeight, FFrameBuffer->ScanLine(0), FFrameBuffer->Stride(), bands,
                           count);
  if (!shownPage_.empty()) {
    for (size_t band = 0; band < count; ++band) {
      for (int32_t row = bands[band].Top; row < bands[band].Bottom; ++row)
        std::memcpy(&shownPage_[row * rowBytes], FFrameBuffer->ScanLine(row), rowBytes);
    }
    pageShown_ = true;
  }
}

}  // namespace washi
