#include "player/page_history.h"

namespace washi {

// The scratch is left unwritten: coding a page writes what it then reads, and
// pages of it never written take no memory (most pages code small).
PageHistory::PageHistory()
    : scratch_(std::make_unique_for_overwrite<std::array<uint8_t, MaxEncodedPageBytes>>()) {}

void PageHistory::Store(const uint8_t* row0, std::ptrdiff_t strideBytes, const uint8_t* paper) {
  const size_t used = EncodePage(row0, strideBytes, paper, *scratch_);
  int32_t place = 0;
  if (count_ < Capacity) {
    place = (oldest_ + count_) % Capacity;
    ++count_;
  } else {
    place = oldest_;
    oldest_ = (oldest_ + 1) % Capacity;
  }
  // A fresh vector of the exact size: a big page must not leave a big
  // allocation behind in a place that later holds a small one.
  pages_[place] =
      std::vector<uint8_t>(scratch_->begin(), scratch_->begin() + static_cast<std::ptrdiff_t>(used));
}

bool PageHistory::Restore(int32_t back, const uint8_t* paper, uint8_t* row0,
                          std::ptrdiff_t strideBytes) const {
  if (back < 1 || back > count_) return false;
  const std::vector<uint8_t>& page = pages_[(oldest_ + count_ - back) % Capacity];
  return DecodePage(page, paper, row0, strideBytes);
}

size_t PageHistory::Bytes() const {
  size_t total = 0;
  for (const std::vector<uint8_t>& page : pages_) total += page.size();
  return total;
}

}  // namespace washi
