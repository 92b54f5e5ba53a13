#pragma once

// The page and how the player lays text out on it: the numbers the line
// layout starts from, which the compiler must know to predict every line the
// player will place, and the group numbers that carry a meaning of their own.

#include <cstdint>

#include "format/limits.h"

namespace washi {

inline constexpr int PageWidth = 640;
inline constexpr int PageHeight = 352;
inline constexpr int GlyphRowLimit = 320;  // glyphs never ink rows 320..351

// Text lines: the start values of LineLeft, TopY and LineLimit.
inline constexpr int32_t StartLineLeft = 144;
inline constexpr int32_t StartTopY = 106;
inline constexpr int32_t StartLineLimit = 448;
// A flowing line is due once its running width plus this margin passes the limit.
inline constexpr int32_t LineDueMargin = 32;
inline constexpr int32_t LineGap = 10;    // between a line's tallest glyph and the next line's top
inline constexpr int32_t SpaceWidth = 4;  // an OpSpace item's width

// Groups: glyphs of groups 1..9 lead to their LabelTable entries; on memo
// pages the groups from 12 up edit the memo store and the memo pages show.
inline constexpr uint8_t FirstLabelGroup = 1;
inline constexpr uint8_t LastLabelGroup = LabelCount - 1;
inline constexpr uint8_t MemoDeleteGroup = 12;
inline constexpr uint8_t MemoPageAGroup = 13;
inline constexpr uint8_t MemoPageBGroup = 14;
inline constexpr uint8_t MemoPageALitGroup = 15;  // like 13, always at full strength
inline constexpr uint8_t MemoPageBLitGroup = 16;  // like 14, always at full strength
inline constexpr uint8_t FirstMemoStoreGroup = 17;

}  // namespace washi
