#pragma once

// A test with its own display and the player started on a fixture game.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/desktop/desktop_session.h"

namespace washi::desktop {

// How long a test waits for the player to get somewhere. A bound for a hang,
// never a measure of speed: on a busy machine the player may go unscheduled
// for seconds.
inline constexpr int Patience = 15000;

// Where the paper window's page starts on the test screen: the window opens
// at (223, 65) there.
inline constexpr int32_t Left = 223;
inline constexpr int32_t Top = 65;

// Fixture games, written with the block writer into `gameDir`.
void WriteStillPage(const std::string& gameDir);      // a page of text waiting for a click
void WriteChangingPage(const std::string& gameDir);   // two pages taking turns every quarter second
void WriteInvalidOpcode(const std::string& gameDir);  // text, then opcode 1
void WriteFailingTurn(const std::string& gameDir);    // the first run changes to a block that is missing
void WriteTwoPages(const std::string& gameDir);       // eight small glyphs, a click, four large ones
void WriteTwoChoices(const std::string& gameDir);     // two choices leading to one and to six large glyphs
void WriteSavingPage(const std::string& gameDir);     // saves the memo store, then waits for a click
void WriteDamagedPage(const std::string& gameDir);    // text, then a tenth label: the scene stops
void WriteLoopedTrack(const std::string& gameDir);    // loops track 1 (50 ms of one level) and stops

// The page of the window at (left, top) on the screen (window rows 16-367),
// less the dog-ear, which shows the desktop.
std::vector<uint8_t> PagePixels(const Screenshot& shot, int32_t left, int32_t top);
// Pixels of the page on the screen darker than `below` in every channel,
// less its folded corner: how much ink the text shows. Choices not under the
// pointer are drawn in grey, below 160 but not below 120.
int32_t InkOnPage(const Screenshot& shot, int32_t left, int32_t top, uint8_t below = 120);

// Whether pixel (x, y) of the paper window, standing where it opens, shows
// the desktop colour `desktop` (red, green, blue) darkened as the shadow
// darkens it.
bool ShowsShadowOf(const Screenshot& shot, int32_t x, int32_t y, const uint8_t (&desktop)[3]);

// A desktop striped in bands of 8 rows, orange over blue: the capture behind
// the shadow, read from the screen in bands of its own and sampled at every
// other row at scale 2, must put each row's colour behind the same row.
void StripeTheDesktop(DesktopSession& session);
// Whether the shadow of the window at scale 2 with its top-left at screen
// (left, top) darkens the striped desktop row for row, in every row of the
// right strip and a column of the bottom strip, each form pixel a square of
// four; the first pixel that does not, in `wrong`.
bool ShadowFollowsTheStripesAtScale2(const Screenshot& shot, int32_t left, int32_t top, std::string& wrong);

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Makes a game folder with `write`, then starts `washi play` on it and
  // waits for its window. The root window is painted `rootColour` first.
  void StartPlayer(void (*write)(const std::string&), const std::string& rootColour = "#3366cc",
                   std::vector<std::string> extra = {});
  // Starts the player on an existing folder without waiting for a window.
  // The memo store goes to the session's folder unless `extra` names one, or
  // `environment` gives XDG_DATA_HOME.
  void LaunchPlayer(const std::string& gameDir, std::vector<std::string> extra = {},
                    const std::vector<std::string>& environment = {});
  // Waits for the player's window of the given size; its id.
  std::string WaitForWindow(int32_t width, int32_t height, int ms = Patience);
  // Waits until the player's other window (a message box) shows; its id.
  std::string WaitForBox(int ms = Patience);
  std::string PlayerErrors() const;
  // Waits until the page of the window at its start position shows what
  // `shows` looks for and has stopped changing (its fades are over); the
  // screen then, or the last one taken after `ms`.
  Screenshot WaitForPage(const std::function<bool(const Screenshot&)>& shows, int ms = Patience);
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
