#pragma once

// Where things lie in the 656 x 384 window, in client pixels.

#include <cstdint>

#include "format/page.h"
#include "player/platform.h"

namespace washi {

inline constexpr int32_t TitleStripHeight = 16;  // rows 0-15; the page starts below it
inline constexpr int32_t PageColumns = PageWidth;  // columns 0-639: title strip and page
inline constexpr int32_t PageRows = PageHeight;
inline constexpr int32_t PageBottom = TitleStripHeight + PageRows;  // 368: first row of the bottom strip
inline constexpr int32_t CloseSpotAfter = 620;     // a title-strip press right of this column closes
inline constexpr int32_t ShadowRefreshBelow = 18;  // a release above this row starts a shadow refresh

// Where the window opens.
inline constexpr ScreenPoint StartPosition{223, 65};

}  // namespace washi
