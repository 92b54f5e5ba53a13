/*
 * Turns the keyboard's highlight and pending presses into a page point for each step.
 * MoveHighlight and the press methods change state between steps, StepPoint uses it up before a
 * step, and KeepHighlight re-finds the highlight once the page's items are listed afresh.
 */
#include "player/keyboard_focus.h"

namespace washi {

namespace {

// Only items in the label groups count as choices for PressChoice.
bool IsChoice(const PageTarget& item) {
  return item.Group >= FirstLabelGroup && item.Group <= LastLabelGroup;
}

}  // namespace

void KeyboardFocus::MoveHighlight(int32_t steps, ScreenPoint pointer) {
  if (page_.Count == 0) return;
  if (highlight_ == NoHighlight) {
    highlight_ = steps > 0 ? 0 : page_.Count - 1;
  } else {
    // Adding Count before the second modulo keeps backward moves in range: highlight 0, steps -1,
    // Count 5 gives (-1 % 5 + 5) % 5 = 4.
    highlight_ = ((highlight_ + steps) % page_.Count + page_.Count) % page_.Count;
  }
  highlightPointer_ = pointer;
}

bool KeyboardFocus::PressChoice(int32_t index) {
  for (int32_t i = 0; i < page_.Count; ++i) {
    if (!IsChoice(page_.Items[i])) continue;
    // The post-decrement counts choices only, so index 2 presses the third choice whatever items
    // lie between.
    if (index-- == 0) {
      PressItem(page_.Items[i]);
      return true;
    }
  }
  return false;
}

void KeyboardFocus::PressItem(const PageTarget& item) {
  keyPressWaiting_ = true;
  keyPressX_ = item.X;
  keyPressY_ = item.Y;
}

bool KeyboardFocus::StepPoint(ScreenPoint pointer, uint8_t& buttons, int16_t& x, int16_t& y) {
  // The highlight lasts only while the real pointer stays where it stood when the highlight last
  // moved.
  if (highlight_ != NoHighlight && !(pointer == highlightPointer_)) DropHighlight();
  if (keyPressWaiting_) {
    keyPressWaiting_ = false;
    x = keyPressX_;
    y = keyPressY_;
  } else if (controlHeld_ && buttons == ButtonNone && page_.PressContinues) {
    // Skipping: a press on bare paper, only where it runs the script on,
    // so that it stops by itself at choices and memo pages.
    buttons = ButtonLeft;
    x = page_.PaperX;
    y = page_.PaperY;
  } else if (highlight_ != NoHighlight) {
    x = page_.Items[highlight_].X;
    y = page_.Items[highlight_].Y;
  } else {
    return false;
  }
  return true;
}

void KeyboardFocus::KeepHighlight(uint8_t group, bool newPage) {
  const int32_t previous = highlight_;
  highlight_ = NoHighlight;
  if (previous == NoHighlight || newPage) return;
  // With several items in the group the last one wins; with none the highlight stays dropped.
  for (int32_t i = 0; i < page_.Count; ++i)
    if (page_.Items[i].Group == group) highlight_ = i;
}

}  // namespace washi
