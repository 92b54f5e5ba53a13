// How much of a core a page waiting for a click takes. Measured and
// reported, never asserted: machines differ.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/desktop/player_fixture.h"

namespace washi::desktop {
namespace {

// User plus system time of a process, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long user = 0;
  long system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stol(field);
    if (i == 15) system = std::stol(field);
  }
  return user + system;
}

using CpuUseTest = PlayerTest;

TEST_F(CpuUseTest, WaitingPage) {
  StartPlayer(WriteStillPage);
  Sleep(1500);  // faded in, shadow taken: the page only waits now
  const long before = CpuTicks(player);
  constexpr int seconds = 3;
  Sleep(seconds * 1000);
  const long after = CpuTicks(player);
  ASSERT_GE(before, 0);
  const double percent =
      100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
  std::printf("CPU use of a waiting page at 60 turns a second: %.1f %% of a core\n", percent);
  RecordProperty("waiting_page_cpu_percent", std::to_string(percent));
}

}  // namespace
}  // namespace washi::desktop
