#pragma once

// Looking back: the pages the reader has left, kept as they were left, and
// the one of them in view. The form decides when the view may move and
// what the scene does meanwhile; this holds the pages, the frame the reader
// saw last and the title strip that says the view is the past.

#include <cstdint>
#include <memory>
#include <vector>

#include "player/bitmap24.h"
#include "player/indexed_bitmap.h"
#include "player/page_history.h"

namespace washi {

class LookBack {
 public:
  LookBack();

  bool Active() const { return pagesBack_ > 0; }
  int32_t PagesBack() const { return pagesBack_; }
  // Where a move of `steps` pages into the past (negative: toward the
  // present) would take the view, within the pages kept; 0 is the present.
  int32_t Target(int32_t steps) const;
  // Shows the page `back` pages into the past (at least 1), its paper made
  // from `paper`; false, the view unchanged, when it cannot be restored.
  bool Open(int32_t back, const uint8_t* paper);
  // Back to the present; false when the view was there already.
  bool Close();

  // The past page when it still has to be shown, the dog-ear showing
  // `backdrop` as on every page; null once it is shown and nothing has
  // asked to show it again.
  const Bitmap24* PageToShow(const Bitmap24& backdrop);
  // The window was repainted, or the desktop captured anew: the past page
  // is shown again.
  void ShowAgain() { shown_ = false; }
  bool Shown() const { return shown_; }
  // The title strip of the past, as blue-green-red rows, for the view now.
  const uint8_t* PastStrip(const IndexedBitmap& image3);

  // The present as the reader sees it: the rows [top, bottom) a step drew
  // in `frame`, and the page it was on when a step moved to another, made
  // from `paper`.
  void RowsDrawn(const Bitmap24& frame, int32_t top, int32_t bottom);
  void PageLeft(const uint8_t* paper);

 private:
  std::unique_ptr<Bitmap24> lastFrame_;
  std::unique_ptr<Bitmap24> pastFrame_;
  PageHistory history_;
  int32_t pagesBack_ = 0;
  bool shown_ = false;
  std::vector<uint8_t> pastStrip_;
};

}  // namespace washi
