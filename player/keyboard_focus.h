#pragma once

// The keyboard's hold on the page: the highlight that Tab and the arrows
// move over the page's items, a press from a key waiting for the next
// step, and Ctrl held for skipping. The highlight is shown by handing the
// engine the item's point as the pointer's; the real pointer moving away
// from where it stood takes over again.

#include <cstdint>

#include "engine/page_buttons.h"
#include "engine/page_targets.h"
#include "player/platform.h"

namespace washi {

class KeyboardFocus {
 public:
  static constexpr int32_t NoHighlight = -1;

  int32_t Highlight() const { return highlight_; }
  const PageTargets& Page() const { return page_; }
  bool ControlHeld() const { return controlHeld_; }
  void SetControlHeld(bool held) { controlHeld_ = held; }

  // Moves the highlight `steps` items on, round the page's list; the first
  // move starts at the first item going forward, at the last going back.
  // `pointer` is where the real pointer stands now.
  void MoveHighlight(int32_t steps, ScreenPoint pointer);
  void DropHighlight() { highlight_ = NoHighlight; }
  // A press on the highlighted item, or on bare paper with none.
  void Press() { highlight_ != NoHighlight ? PressItem(page_.Items[highlight_]) : PressPaper(); }
  // A press on the page's `index`th choice (from 0); false when the page
  // has fewer.
  bool PressChoice(int32_t index);
  // The mouse took over: a key's press not yet stepped is forgotten, and so
  // is the highlight.
  void MouseTookOver() {
    DropHighlight();
    keyPressWaiting_ = false;
  }

  // Before a step: the page point (x, y) the keyboard gives the step in
  // place of the pointer's, for a key's press, a held Ctrl or the
  // highlight; false when the pointer's stands. A held Ctrl presses bare
  // paper (in `buttons`) only where a press runs the script on and none is
  // pressed yet.
  bool StepPoint(ScreenPoint pointer, uint8_t& buttons, int16_t& x, int16_t& y);

  // After a step: `list` fills the page's items afresh. The same item on
  // the same page (a memo page rebuilt) keeps the highlight; anything else
  // drops it. Returns whether the step moved to another page than the one
  // listed before.
  template <typename List>
  bool Relist(List&& list) {
    const uint8_t highlighted = highlight_ != NoHighlight ? page_.Items[highlight_].Group : 0;
    const uint16_t block = page_.Block;
    const Position start = page_.Start;
    list(page_);
    const bool newPage = listed_ && (page_.Block != block || page_.Start != start);
    listed_ = true;
    KeepHighlight(highlighted, newPage);
    return newPage;
  }

  // Whether the next step may differ from the turn that handed the engine
  // `turnHighlight`: a key's press, a moved highlight, or Ctrl held where a
  // press goes on.
  bool WantsStep(int32_t turnHighlight) const {
    return keyPressWaiting_ || highlight_ != turnHighlight || (controlHeld_ && page_.PressContinues);
  }

 private:
  void PressItem(const PageTarget& item);
  void PressPaper() { PressItem(PageTarget{0, page_.PaperX, page_.PaperY}); }
  void KeepHighlight(uint8_t group, bool newPage);

  PageTargets page_;
  bool listed_ = false;
  int32_t highlight_ = NoHighlight;
  ScreenPoint highlightPointer_;
  // A press from the keyboard waiting for the next step, and where.
  bool keyPressWaiting_ = false;
  int16_t keyPressX_ = 0;
  int16_t keyPressY_ = 0;
  bool controlHeld_ = false;
};

}  // namespace washi
