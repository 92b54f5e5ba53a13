// Looking back: the pages the reader has left, shown again exactly as they
// were left, while the scene waits with its clock held. The page's pixels
// stay the scene's own; the title strip says that the view is the past.

#include <algorithm>

#include "player/dog_ear.h"
#include "player/form.h"
#include "player/past_title_strip.h"

namespace washi {

void TForm1::LookBack(int32_t steps) {
  if (!loopRunning_) return;
  const int32_t target = std::clamp(pagesBack_ + steps, 0, history_.Count());
  if (target == pagesBack_) return;
  if (target == 0) {
    ReturnToPresent();
    return;
  }
  if (!history_.Restore(target, engine_.PaperGrey(), pastFrame_->ScanLine(0), pastFrame_->Stride())) return;
  if (!LookingBack()) {
    sceneClock_.Hold(platform_.Milliseconds());
    focus_.DropHighlight();
  }
  pagesBack_ = target;
  pastShown_ = false;
  PaintTitleStrip();
}

void TForm1::ReturnToPresent() {
  if (!LookingBack()) return;
  pagesBack_ = 0;
  sceneClock_.Release(platform_.Milliseconds());
  PaintTitleStrip();
  // The present as it was last shown; the next turn goes on from it.
  platform_.DrawPixels(0, TitleStripHeight, PageColumns, PageRows, FFrameBuffer->ScanLine(0),
                       FFrameBuffer->Stride());
}

void TForm1::ShowPastPage() {
  if (pastShown_) return;
  // The dog-ear shows the desktop as it is now, as on every page.
  CopyDogEar(*FBackdrop, *pastFrame_);
  platform_.DrawPixels(0, TitleStripHeight, PageColumns, PageRows, pastFrame_->ScanLine(0),
                       pastFrame_->Stride());
  pastShown_ = true;
}

void TForm1::PaintTitleStrip() {
  const uint8_t* strip = titleStrip_.data();
  if (LookingBack()) {
    DrawPastTitleStrip(artwork_.Image3, pagesBack_, pastStrip_);
    strip = pastStrip_.data();
  }
  platform_.DrawPixels(0, 0, PageColumns, TitleStripHeight, strip,
                       static_cast<std::ptrdiff_t>(PageColumns) * 3);
}

}  // namespace washi
