// Looking back: the pages the reader has left, shown again exactly as they
// were left, while the scene waits with its clock held. The page's pixels
// stay the scene's own; the title strip says that the view is the past.

#include "player/look_back.h"

#include <algorithm>
#include <cstring>

#include "player/dog_ear.h"
#include "player/form.h"
#include "player/past_title_strip.h"
#include "player/window_geometry.h"

namespace washi {

LookBack::LookBack()
    : lastFrame_(std::make_unique<Bitmap24>(PageColumns, PageRows)),
      pastFrame_(std::make_unique<Bitmap24>(PageColumns, PageRows)),
      pastStrip_(static_cast<size_t>(PageColumns) * TitleStripHeight * 3) {}

int32_t LookBack::Target(int32_t steps) const {
  return std::clamp(pagesBack_ + steps, 0, history_.Count());
}

bool LookBack::Open(int32_t back, const uint8_t* paper) {
  if (!history_.Restore(back, paper, pastFrame_->ScanLine(0), pastFrame_->Stride())) return false;
  pagesBack_ = back;
  shown_ = false;
  return true;
}

bool LookBack::Close() {
  if (!Active()) return false;
  pagesBack_ = 0;
  return true;
}

const Bitmap24* LookBack::PageToShow(const Bitmap24& backdrop) {
  if (shown_ || !Active()) return nullptr;
  CopyDogEar(backdrop, *pastFrame_);
  shown_ = true;
  return pastFrame_.get();
}

const uint8_t* LookBack::PastStrip(const IndexedBitmap& image3) {
  DrawPastTitleStrip(image3, pagesBack_, pastStrip_);
  return pastStrip_.data();
}

void LookBack::RowsDrawn(const Bitmap24& frame, int32_t top, int32_t bottom) {
  if (top >= bottom) return;
  // Both bitmaps are laid out alike: one copy of the rows.
  std::memcpy(lastFrame_->ScanLine(bottom - 1), frame.ScanLine(bottom - 1),
              frame.RowBytes() * static_cast<size_t>(bottom - top));
}

void LookBack::PageLeft(const uint8_t* paper) {
  history_.Store(lastFrame_->ScanLine(0), lastFrame_->Stride(), paper);
}

void TForm1::LookBackBy(int32_t steps) {
  if (!loopRunning_) return;
  const int32_t target = lookBack_.Target(steps);
  if (target == lookBack_.PagesBack()) return;
  if (target == 0) {
    ReturnToPresent();
    return;
  }
  const bool entering = !LookingBack();
  if (!lookBack_.Open(target, engine_.PaperGrey())) return;
  if (entering) {
    sceneClock_.Hold(platform_.Milliseconds());
    focus_.DropHighlight();
  }
  PaintTitleStrip();
}

void TForm1::ReturnToPresent() {
  if (!lookBack_.Close()) return;
  sceneClock_.Release(platform_.Milliseconds());
  PaintTitleStrip();
  // The present as it was last shown; the next turn goes on from it.
  platform_.DrawPixels(0, TitleStripHeight, PageColumns, PageRows, FFrameBuffer->ScanLine(0),
                       FFrameBuffer->Stride());
}

void TForm1::ShowPastPage() {
  const Bitmap24* page = lookBack_.PageToShow(*FBackdrop);
  if (page == nullptr) return;
  platform_.DrawPixels(0, TitleStripHeight, PageColumns, PageRows, page->ScanLine(0), page->Stride());
}

void TForm1::PaintTitleStrip() {
  const uint8_t* strip = LookingBack() ? lookBack_.PastStrip(artwork_.Image3) : titleStrip_.data();
  platform_.DrawPixels(0, 0, PageColumns, TitleStripHeight, strip,
                       static_cast<std::ptrdiff_t>(PageColumns) * 3);
}

}  // namespace washi
