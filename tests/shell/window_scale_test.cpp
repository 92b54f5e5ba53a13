// Which scale the window opens at: the command line, WASHI_SCALE, or the
// desktop's Xft.dpi.

#include "shell/window_scale.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/command_error.h"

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

TEST(WindowScale, TheCommandLineWinsOverTheEnvironment) {
  EXPECT_EQ(AskedScale(std::nullopt, nullptr), std::nullopt);
  // An empty WASHI_SCALE is treated as unset.
  EXPECT_EQ(AskedScale(std::nullopt, ""), std::nullopt);
  // With no --scale, a valid environment value is used.
  EXPECT_EQ(AskedScale(std::nullopt, "3"), 3);
  EXPECT_EQ(AskedScale("1", "3"), 1);
  // A bad WASHI_SCALE does not matter when --scale is given.
  EXPECT_EQ(AskedScale("4", "huge"), 4);
}

TEST(WindowScale, ScalesOutsideOneToFourAreUsageErrorsNamingTheirSource) {
  const struct {
    const char* option;
    const char* environment;
    const char* message;
  } cases[] = {
      {"0", nullptr, "--scale '0' is not a whole number from 1 to 4"},
      {"5", nullptr, "--scale '5' is not a whole number from 1 to 4"},
      {"2.5", nullptr, "--scale '2.5' is not a whole number from 1 to 4"},
      {"", nullptr, "--scale '' is not a whole number from 1 to 4"},
      {"-1", nullptr, "--scale '-1' is not a whole number from 1 to 4"},
      {nullptr, "x2", "WASHI_SCALE 'x2' is not a whole number from 1 to 4"},
      {nullptr, "99999999999", "WASHI_SCALE '99999999999' is not a whole number from 1 to 4"},
  };
  for (const auto& c : cases) {
    try {
      // An option pointer of null here means --scale was not given, so the environment value is
      // the one checked.
      AskedScale(c.option != nullptr ? std::optional<std::string_view>(c.option) : std::nullopt,
                 c.environment);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const cli::CommandError& error) {
      // Each bad value must give the bad-usage exit status and a message that names --scale or
      // WASHI_SCALE and quotes the value; values too large to fit, like 99999999999, fail the same
      // way.
      EXPECT_EQ(error.Status(), cli::ExitStatus::BadUsage);
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace washi
