// Which scale the command line or WASHI_SCALE asks the window to open at.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/play_options.h"
#include "cli/command_error.h"

namespace washi {
namespace {

// AskedScale takes the --scale text and the raw environment value. A null or empty environment
// value means no scale was asked. When the option is present, the environment text is not parsed
// at all.
TEST(WindowScale, TheCommandLineWinsOverTheEnvironment) {
  EXPECT_EQ(AskedScale(std::nullopt, nullptr), std::nullopt);
  EXPECT_EQ(AskedScale(std::nullopt, ""), std::nullopt);
  EXPECT_EQ(AskedScale(std::nullopt, "3"), 3);
  EXPECT_EQ(AskedScale("1", "3"), 1);
  // A bad WASHI_SCALE does not matter when --scale is given.
  EXPECT_EQ(AskedScale("4", "huge"), 4);
}

// Each error has exit status BadUsage, names its source (--scale or WASHI_SCALE) and quotes the
// text exactly as given. Values past int range, such as 99999999999, are rejected rather than
// wrapped.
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
      // A null option becomes nullopt. That differs from an empty option, which is an error.
      AskedScale(c.option != nullptr ? std::optional<std::string_view>(c.option) : std::nullopt,
                 c.environment);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const cli::CommandError& error) {
      EXPECT_EQ(error.Status(), cli::ExitStatus::BadUsage);
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace washi
