// The pages left behind on their own: which page a move brings into view,
// that a page comes back as the reader left it, and when the past page has
// to be shown again.

#include <gtest/gtest.h>

#include <vector>

#include "player/look_back.h"
#include "player/window_geometry.h"

namespace washi {
namespace {

const std::vector<uint8_t> Paper(static_cast<size_t>(PageColumns) * PageRows, 200);

// Leaves `pages` pages, page n painted flat grey n * 10 + 10 in full.
void LeavePages(LookBack& back, int32_t pages) {
  Bitmap24 frame(PageColumns, PageRows);
  for (int32_t n = 0; n < pages; ++n) {
    const auto grey = static_cast<uint8_t>(n * 10 + 10);
    frame.Fill(grey, grey, grey);
    back.RowsDrawn(frame, 0, PageRows);
    back.PageLeft(Paper.data());
  }
}

TEST(LookBackPartTest, MovesStayWithinThePagesKept) {
  struct Case {
    const char* name;
    int32_t kept;
    std::vector<int32_t> moves;  // each opened where it leads
    int32_t pagesBack;
  };
  const Case cases[] = {
      {"nothing kept: the present stays", 0, {+1}, 0},
      {"one back", 3, {+1}, 1},
      {"back past the oldest stops at it", 3, {+5}, 3},
      {"forward again", 3, {+2, -1}, 1},
      {"forward past the present ends in it", 3, {+2, -4}, 0},
  };
  for (const Case& c : cases) {
    LookBack back;
    LeavePages(back, c.kept);
    for (int32_t move : c.moves) {
      const int32_t target = back.Target(move);
      if (target == 0) {
        back.Close();
      } else {
        EXPECT_TRUE(back.Open(target, Paper.data())) << c.name;
      }
    }
    EXPECT_EQ(back.PagesBack(), c.pagesBack) << c.name;
    EXPECT_EQ(back.Active(), c.pagesBack > 0) << c.name;
  }
}

TEST(LookBackPartTest, PageComesBackAsLeftAndIsShownOnceUntilAskedAgain) {
  LookBack back;
  LeavePages(back, 3);
  Bitmap24 backdrop(WindowWidth, WindowHeight);
  backdrop.Fill(0, 0, 0);
  EXPECT_EQ(back.PageToShow(backdrop), nullptr);  // the present needs none

  struct Case {
    int32_t back;
    uint8_t grey;
  };
  for (const Case& c : {Case{1, 30}, Case{3, 10}, Case{2, 20}}) {
    ASSERT_TRUE(back.Open(c.back, Paper.data()));
    const Bitmap24* page = back.PageToShow(backdrop);
    ASSERT_NE(page, nullptr) << c.back;
    // Mid-page, far from the dog-ear.
    EXPECT_EQ(page->ScanLine(PageRows / 2)[PageColumns / 2 * 3], c.grey) << c.back;
    EXPECT_TRUE(back.Shown());
    EXPECT_EQ(back.PageToShow(backdrop), nullptr) << c.back;
    back.ShowAgain();
    EXPECT_NE(back.PageToShow(backdrop), nullptr) << c.back;
  }
  EXPECT_TRUE(back.Close());
  EXPECT_FALSE(back.Close());
}

TEST(LookBackPartTest, OnlyTheRowsDrawnChangeThePageLeft) {
  LookBack back;
  Bitmap24 frame(PageColumns, PageRows);
  frame.Fill(40, 40, 40);
  back.RowsDrawn(frame, 0, PageRows);
  frame.Fill(90, 90, 90);
  back.RowsDrawn(frame, 10, 20);
  back.RowsDrawn(frame, 30, 30);  // nothing drawn
  back.PageLeft(Paper.data());
  ASSERT_TRUE(back.Open(1, Paper.data()));
  Bitmap24 backdrop(WindowWidth, WindowHeight);
  const Bitmap24* page = back.PageToShow(backdrop);
  ASSERT_NE(page, nullptr);
  struct Case {
    int32_t row;
    uint8_t grey;
  };
  for (const Case& c : {Case{9, 40}, Case{10, 90}, Case{19, 90}, Case{20, 40}, Case{30, 40}})
    EXPECT_EQ(page->ScanLine(c.row)[100 * 3], c.grey) << c.row;
}

}  // namespace
}  // namespace washi
