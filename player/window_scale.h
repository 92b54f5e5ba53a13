#pragma once

// How many screen pixels a pixel of the paper window takes: chosen from the
// command line, the environment or the desktop's own setting.

#include <cstdint>
#include <optional>
#include <string_view>

namespace washi {

inline constexpr int32_t SmallestScale = 1;
inline constexpr int32_t LargestScale = 4;

// The scale that suits a desktop drawing at `dotsPerInch`: 2 from 144, 3
// from 192 (one and a half and two times the usual 96), else 1.
int32_t ScaleForDotsPerInch(std::optional<int32_t> dotsPerInch);

// The Xft.dpi entry of an X resource database as xrdb loads it (lines of
// "name:\tvalue"), rounded to a whole number; none when the entry is missing
// or is not a positive number.
std::optional<int32_t> DotsPerInchFromResources(std::string_view resources);

}  // namespace washi
