// The keyboard: everything the mouse does on a page. Keys never reach the
// scene by a way of their own: a key's press is a left press at a point of
// the page, handed to the frame step in place of the pointer's position,
// so it does exactly what a click there does.

#include <cstring>

#include "player/form.h"
#include "player/help_card.h"

namespace washi {

namespace {

bool IsChoice(const PageTarget& item) {
  return item.Group >= FirstLabelGroup && item.Group <= LastLabelGroup;
}

}  // namespace

void TForm1::FormKeyDown(const KeyStroke& stroke) {
  const bool control = (stroke.Modifiers & ModifierControl) != 0;
  controlHeld_ = control;
  if (stroke.Pressed == Key::Q && control) {
    // As the close spot.
    FQuit = true;
    application_.Terminate();
    return;
  }
  if (control) return;

  switch (stroke.Pressed) {
    case Key::M:
      if (stroke.Repeat) return;
      muted_ = !muted_;
      if (options_.Tracks != nullptr) options_.Tracks->SetMuted(muted_);
      return;
    case Key::F1:
    case Key::QuestionMark:
      if (!stroke.Repeat) ShowHelpCard();
      return;
    case Key::PageUp:
      LookBack(+1);
      return;
    case Key::PageDown:
      LookBack(-1);
      return;
    default:
      break;
  }

  if (!loopRunning_) return;
  if (LookingBack()) {
    // A press of any kind comes back to the present, and only that.
    if (stroke.Pressed == Key::Return || stroke.Pressed == Key::KeypadEnter || stroke.Pressed == Key::Space)
      ReturnToPresent();
    return;
  }
  switch (stroke.Pressed) {
    case Key::Return:
    case Key::KeypadEnter:
    case Key::Space:
      if (highlight_ != NoHighlight) {
        PressItem(page_.Items[highlight_]);
      } else {
        PressPaper();
      }
      return;
    case Key::Tab:
      MoveHighlight((stroke.Modifiers & ModifierShift) != 0 ? -1 : +1);
      return;
    case Key::Right:
    case Key::Down:
      MoveHighlight(+1);
      return;
    case Key::Left:
    case Key::Up:
      MoveHighlight(-1);
      return;
    default:
      break;
  }
  if (stroke.Pressed >= Key::Digit1 && stroke.Pressed <= Key::Digit9) {
    int32_t wanted = static_cast<int32_t>(stroke.Pressed) - static_cast<int32_t>(Key::Digit1);
    for (int32_t i = 0; i < page_.Count; ++i) {
      if (!IsChoice(page_.Items[i])) continue;
      if (wanted-- == 0) {
        PressItem(page_.Items[i]);
        return;
      }
    }
  }
}

void TForm1::FormKeyUp(const KeyStroke& stroke) {
  controlHeld_ = (stroke.Modifiers & ModifierControl) != 0;
}

void TForm1::FormMouseWheel(int32_t notches) {
  // Up, away from the reader, goes into the past.
  LookBack(notches);
}

void TForm1::MoveHighlight(int32_t steps) {
  if (page_.Count == 0) return;
  if (highlight_ == NoHighlight) {
    highlight_ = steps > 0 ? 0 : page_.Count - 1;
  } else {
    highlight_ = ((highlight_ + steps) % page_.Count + page_.Count) % page_.Count;
  }
  highlightPointer_ = platform_.PointerPosition();
}

void TForm1::PressItem(const PageTarget& item) {
  FButtonFlags = ButtonLeft;
  keyPressWaiting_ = true;
  keyPressX_ = item.X;
  keyPressY_ = item.Y;
}

void TForm1::PressPaper() {
  PressItem(PageTarget{0, page_.PaperX, page_.PaperY});
}

void TForm1::KeyboardPoint(ScreenPoint pointer, int32_t& px, int32_t& py) {
  if (highlight_ != NoHighlight && !(pointer == highlightPointer_)) DropHighlight();
  int16_t x = 0;
  int16_t y = 0;
  if (keyPressWaiting_) {
    keyPressWaiting_ = false;
    x = keyPressX_;
    y = keyPressY_;
  } else if (controlHeld_ && FButtonFlags == ButtonNone && page_.PressContinues) {
    // Skipping: a press on bare paper, only where it runs the script on,
    // so that it stops by itself at choices and memo pages.
    FButtonFlags = ButtonLeft;
    x = page_.PaperX;
    y = page_.PaperY;
  } else if (highlight_ != NoHighlight) {
    x = page_.Items[highlight_].X;
    y = page_.Items[highlight_].Y;
  } else {
    return;
  }
  px = x;
  py = y + TitleStripHeight;
}

void TForm1::AfterStep() {
  const uint8_t highlighted = highlight_ != NoHighlight ? page_.Items[highlight_].Group : 0;
  const uint16_t block = page_.Block;
  const Position start = page_.Start;
  engine_.ListPageTargets(page_);
  const bool newPage = pageKnown_ && (page_.Block != block || page_.Start != start);
  if (newPage) history_.Store(lastFrame_->ScanLine(0), lastFrame_->Stride(), engine_.PaperGrey());
  pageKnown_ = true;

  // The same item on the same page (a memo page rebuilt) keeps the
  // highlight; anything else drops it.
  const int32_t previous = highlight_;
  highlight_ = NoHighlight;
  if (previous != NoHighlight && !newPage) {
    for (int32_t i = 0; i < page_.Count; ++i)
      if (page_.Items[i].Group == highlighted) highlight_ = i;
  }

  // Both bitmaps are laid out alike: one copy of the rows the step drew.
  const SceneEngine::Rows rows = engine_.StepChangedRows();
  if (rows.Top >= rows.Bottom) return;
  std::memcpy(lastFrame_->ScanLine(rows.Bottom - 1), FFrameBuffer->ScanLine(rows.Bottom - 1),
              FFrameBuffer->RowBytes() * static_cast<size_t>(rows.Bottom - rows.Top));
}

void TForm1::ShowHelpCard() {
  // Reading the card costs a timed page none of its time.
  struct Held {
    Platform& platform;
    SceneClock& clock;
    ~Held() { clock.Release(platform.Milliseconds()); }
  } held{platform_, sceneClock_};
  sceneClock_.Hold(platform_.Milliseconds());
  application_.ShowMessage(HelpCardText(options_.SaveFile));
}

}  // namespace washi
