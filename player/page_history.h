#pragma once

// The pages the reader has left, newest last, kept coded (page_codec.h) so
// that a hundred of them take little room. Storing a page is the one time
// this allocates; looking at one allocates nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/page_codec.h"

namespace washi {

class PageHistory {
 public:
  // How far back the reader can look.
  static constexpr int32_t Capacity = 100;

  PageHistory();

  // Keeps the frame at `row0` (top row, `strideBytes` to the next) as the
  // newest page, coded against `paper`; the oldest goes when all places
  // are taken.
  void Store(const uint8_t* row0, std::ptrdiff_t strideBytes, const uint8_t* paper);
  int32_t Count() const { return count_; }
  // Writes the page `back` steps into the past (1 is the newest kept page)
  // into the rows at `row0`; false when there is no such page.
  bool Restore(int32_t back, const uint8_t* paper, uint8_t* row0, std::ptrdiff_t strideBytes) const;
  // What the kept pages take.
  size_t Bytes() const;

 private:
  std::array<std::vector<uint8_t>, Capacity> pages_;
  int32_t oldest_ = 0;
  int32_t count_ = 0;
  // Room for the largest coding, made once.
  std::unique_ptr<std::array<uint8_t, MaxEncodedPageBytes>> scratch_;
};

}  // namespace washi
