// The error list of a failed build: capped with a count of the rest, and
// ended by the same summary line whatever failed.

#include "tools/compiler/scene_build.h"

#include <gtest/gtest.h>

namespace washi::scene {
namespace {

std::vector<Diagnostic> Errors(size_t count) {
  std::vector<Diagnostic> errors;
  for (size_t i = 0; i < count; ++i) errors.push_back({"block0.txt", {static_cast<int>(i) + 1, 1}, "wrong"});
  return errors;
}

struct CapCase {
  size_t errors;
  size_t shown;
  size_t lines;      // lines listed
  const char* last;  // the last of them
};

class ErrorLinesTest : public ::testing::TestWithParam<CapCase> {};

TEST_P(ErrorLinesTest, ListsUpToTheCapThenCountsTheRest) {
  const CapCase& c = GetParam();
  const std::vector<std::string> lines = ErrorLines(Errors(c.errors), c.shown);
  ASSERT_EQ(lines.size(), c.lines);
  if (!lines.empty()) {
    EXPECT_EQ(lines.back(), c.last);
  }
}

INSTANTIATE_TEST_SUITE_P(Caps, ErrorLinesTest,
                         ::testing::Values(CapCase{0, 3, 0, ""}, CapCase{3, 3, 3, "block0.txt:3:1: wrong"},
                                           // "and 1 more" would take the line the error needs.
                                           CapCase{4, 3, 4, "block0.txt:4:1: wrong"},
                                           CapCase{5, 3, 4, "and 2 more"},
                                           CapCase{120, 50, 51, "and 70 more"}));

TEST(FailureSummaryTest, CountsErrorsInWords) {
  EXPECT_EQ(FailureSummary(1), "1 error; nothing was written");
  EXPECT_EQ(FailureSummary(7), "7 errors; nothing was written");
}

}  // namespace
}  // namespace washi::scene
