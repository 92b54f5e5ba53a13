#pragma once

// The title strip's own small pixel font, the one every word on the strip is
// drawn in: letters eleven rows high, the x-height from row 3 to row 8 and
// two rows below for descenders.

#include <cstdint>
#include <functional>
#include <string_view>

namespace washi {

// Calls `ink` for every inked pixel of `text` set from (left, top), one
// letter pixel a call; a character the font lacks leaves a word's gap.
// Returns the column after the text.
int32_t DrawStripText(std::string_view text, int32_t left, int32_t top,
                      const std::function<void(int32_t x, int32_t y)>& ink);

}  // namespace washi
