// The keyboard: everything the mouse does on a page. Keys never reach the
// scene by a way of their own: a key's press is a left press at a point of
// the page, handed to the frame step in place of the pointer's position,
// so it does exactly what a click there does.

#include "player/form.h"
#include "player/help_card.h"

namespace washi {

void TForm1::FormKeyDown(const KeyStroke& stroke) {
  const bool control = (stroke.Modifiers & ModifierControl) != 0;
  focus_.SetControlHeld(control);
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
      LookBackBy(+1);
      return;
    case Key::PageDown:
      LookBackBy(-1);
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
      focus_.Press();
      KeyPressed();
      return;
    case Key::Tab:
      focus_.MoveHighlight((stroke.Modifiers & ModifierShift) != 0 ? -1 : +1, platform_.PointerPosition());
      return;
    case Key::Right:
    case Key::Down:
      focus_.MoveHighlight(+1, platform_.PointerPosition());
      return;
    case Key::Left:
    case Key::Up:
      focus_.MoveHighlight(-1, platform_.PointerPosition());
      return;
    default:
      break;
  }
  if (stroke.Pressed >= Key::Digit1 && stroke.Pressed <= Key::Digit9) {
    if (focus_.PressChoice(static_cast<int32_t>(stroke.Pressed) - static_cast<int32_t>(Key::Digit1)))
      KeyPressed();
  }
}

void TForm1::FormKeyUp(const KeyStroke& stroke) {
  focus_.SetControlHeld((stroke.Modifiers & ModifierControl) != 0);
}

void TForm1::FormMouseWheel(int32_t notches) {
  // Up, away from the reader, goes into the past.
  LookBackBy(notches);
}

void TForm1::KeyboardPoint(ScreenPoint pointer, int32_t& px, int32_t& py) {
  int16_t x = 0;
  int16_t y = 0;
  if (!focus_.StepPoint(pointer, FButtonFlags, x, y)) return;
  px = x;
  py = y + TitleStripHeight;
}

void TForm1::AfterStep() {
  const bool newPage = focus_.Relist([this](PageTargets& page) { engine_.ListPageTargets(page); });
  if (newPage) lookBack_.PageLeft(engine_.PaperGrey());
  const SceneEngine::Rows rows = engine_.StepChangedRows();
  lookBack_.RowsDrawn(*FFrameBuffer, rows.Top, rows.Bottom);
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
