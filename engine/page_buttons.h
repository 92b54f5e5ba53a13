#pragma once

// The ButtonFlags byte: the press on the page that waits for the next frame
// step. The shell writes one of these values for each press (a later press
// replaces an earlier one, they do not add up); StepFrame reads the bits and
// clears the byte once it has taken the press.

#include <cstdint>

namespace washi {

enum ButtonFlagsValue : uint8_t {
  ButtonNone = 0,
  ButtonRight = 1 << 0,
  ButtonLeft = 1 << 1,
  // Both bits: the engine takes a middle press as a left and a right at once.
  ButtonMiddle = ButtonRight | ButtonLeft,
};

}  // namespace washi
