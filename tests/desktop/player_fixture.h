#pragma once

// A test with its own display and the player started on a fixture game.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/desktop/desktop_session.h"

namespace washi::desktop {

// How long a test waits for the player to get somewhere. A bound for a hang,
// never a measure of speed: on a busy machine the player may go unscheduled
// for seconds.
inline constexpr int Patience = 15000;

// Fixture games, written with the block writer into `gameDir`.
void WriteStillPage(const std::string& gameDir);      // a page of text waiting for a click
void WriteChangingPage(const std::string& gameDir);   // two pages taking turns every quarter second
void WriteInvalidOpcode(const std::string& gameDir);  // text, then opcode 1
void WriteFailingTurn(const std::string& gameDir);    // the first run changes to a block that is missing

// Whether pixel (x, y) of the paper window, standing where it opens, shows
// the desktop colour `desktop` (red, green, blue) darkened as the shadow
// darkens it.
bool ShowsShadowOf(const Screenshot& shot, int32_t x, int32_t y, const uint8_t (&desktop)[3]);

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Makes a game folder with `write`, then starts `washi play` on it and
  // waits for its window. The root window is painted `rootColour` first.
  void StartPlayer(void (*write)(const std::string&), const std::string& rootColour = "#3366cc",
                   std::vector<std::string> extra = {});
  // Starts the player on an existing folder without waiting for a window.
  void LaunchPlayer(const std::string& gameDir, std::vector<std::string> extra = {});
  // Waits for the player's window of the given size; its id.
  std::string WaitForWindow(int32_t width, int32_t height, int ms = Patience);
  // Waits until the player's other window (a message box) shows; its id.
  std::string WaitForBox(int ms = Patience);
  std::string PlayerErrors() const;
  // Waits until the paper window stands at (x, y); where it stands then.
  Geometry WaitForPosition(int32_t x, int32_t y, int ms = Patience);
  // Waits until `id` is the active window; whether it became so.
  bool WaitForActive(const std::string& id, int ms = Patience);
  // Moves the pointer to a screen point and waits for the move to land.
  void PointerTo(int32_t x, int32_t y);

  DesktopSession session;
  pid_t player = -1;
  std::string window;  // the paper window's id
  std::string gameDir;
  std::string errFile;
};

}  // namespace washi::desktop
