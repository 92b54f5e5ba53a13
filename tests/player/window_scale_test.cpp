// Which scale the desktop's Xft.dpi asks the window to open at.

#include "player/window_scale.h"

#include <gtest/gtest.h>

#include <string>

namespace washi {
namespace {

TEST(WindowScale, TheDesktopsDotsPerInchChooseTheScale) {
  const struct {
    std::optional<int32_t> dots;
    int32_t scale;
  } cases[] = {{std::nullopt, 1}, {96, 1}, {143, 1}, {144, 2}, {191, 2}, {192, 3}, {288, 3}, {384, 3}};
  for (const auto& c : cases) EXPECT_EQ(ScaleForDotsPerInch(c.dots), c.scale) << c.dots.value_or(-1);
}

TEST(WindowScale, XftDpiIsReadFromTheResourceDatabase) {
  const struct {
    const char* resources;
    std::optional<int32_t> dots;
  } cases[] = {
      {"", std::nullopt},
      {"Xft.dpi:\t144\n", 144},
      {"Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 192},
      {"Xft.dpi: 143.6", 144},                  // fractional, no newline at the end
      {"  Xft.dpi :\t96 \n", 96},               // blanks around name and value
      {"Xft.dpi:\t120\nXft.dpi:\t200\n", 200},  // the later entry wins
      {"Xft.dpi:\t200\nXft.dpi:\tbig\n", std::nullopt},
      {"Xft.dpix:\t144\n", std::nullopt},
      {"*dpi:\t144\n", std::nullopt},
      {"Xft.dpi:\t\n", std::nullopt},
      {"Xft.dpi:\t-144\n", std::nullopt},
      {"Xft.dpi:\t0\n", std::nullopt},
      {"Xft.dpi:\t1e99\n", std::nullopt},
      {"Xft.dpi:\t144dpi\n", std::nullopt},
      {"Xft.dpi", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DotsPerInchFromResources(c.resources), c.dots) << c.resources;
}

}  // namespace
}  // namespace washi
