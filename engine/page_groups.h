#pragma once

// What the frame step and the list of a page's targets must agree on: the
// last column and row a pointer can stand on, and which hit groups are the
// script's labels.

#include <cstdint>

#include "format/page.h"

namespace washi {

inline constexpr int16_t PageRight = PageWidth - 1;
inline constexpr int16_t PageBottom = PageHeight - 1;

constexpr bool IsLabelGroup(uint8_t group) {
  return group >= FirstLabelGroup && group <= LastLabelGroup;
}

}  // namespace washi
