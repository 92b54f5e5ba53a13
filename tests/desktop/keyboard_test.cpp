// The keyboard on a real X server: Space goes on, a digit picks its choice,
// Ctrl+Q quits.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/desktop/player_fixture.h"

namespace washi::desktop {
namespace {

// Every InkOnPage and Glyphs call in this file takes these as the page's position on the screen.
constexpr int32_t Left = 223;
constexpr int32_t Top = 65;

using KeyboardTest = PlayerTest;

// Keys go to the window with the keyboard: the paper window, made active.
void Type(DesktopSession& session, const std::string& window, const std::string& key) {
  // --sync waits until the window is active before the key is sent.
  session.Run("xdotool windowactivate --sync " + window + " key " + key);
}

// The page shows `glyphs` glyphs of `size` pixels square, all fully inked.
std::function<bool(const Screenshot&)> Glyphs(int32_t glyphs, int32_t size) {
  // The count must match exactly: 8 glyphs of 16 pixels make 8 * 16 * 16 = 2048 inked pixels.
  return [=](const Screenshot& shot) { return InkOnPage(shot, Left, Top) == glyphs * size * size; };
}

TEST_F(KeyboardTest, SpaceGoesOnToTheNextPage) {
  StartPlayer(WriteTwoPages);
  const int32_t first = InkOnPage(WaitForPage(Glyphs(8, 16)), Left, Top);
  EXPECT_EQ(first, 8 * 16 * 16) << "eight small glyphs";
  Type(session, window, "space");
  const int32_t second = InkOnPage(WaitForPage(Glyphs(4, 30)), Left, Top);
  EXPECT_EQ(second, 4 * 30 * 30) << "four large glyphs: the page went on\n" << PlayerErrors();
}

TEST_F(KeyboardTest, ADigitPicksThatChoice) {
  struct Case {
    const char* key;
    int32_t glyphs;
  };
  // Ctrl+Q ends the player, so each case starts a fresh one. Key "1" expects one 30-pixel glyph
  // (900 pixels), and "2" expects six (5400).
  for (const Case& c : {Case{"1", 1}, Case{"2", 6}}) {
    StartPlayer(WriteTwoChoices);
    // The wait and the assertion pass the same 160, so that they count alike.
    const Screenshot choices =
        WaitForPage([](const Screenshot& shot) { return InkOnPage(shot, Left, Top, 160) == 6 * 16 * 16; });
    ASSERT_EQ(InkOnPage(choices, Left, Top, 160), 6 * 16 * 16) << "two choices of three small glyphs";
    Type(session, window, c.key);
    EXPECT_EQ(InkOnPage(WaitForPage(Glyphs(c.glyphs, 30)), Left, Top), c.glyphs * 30 * 30) << c.key << "\n"
                                                                                           << PlayerErrors();
    Type(session, window, "ctrl+q");
    // WaitForExit reports a death by signal as 128 plus the signal, so only a normal exit gives 0.
    const std::optional<int> status = WaitForExit(player, Patience);
    ASSERT_TRUE(status) << "Ctrl+Q did not quit";
    EXPECT_EQ(*status, 0) << "Ctrl+Q quits as the close spot does\n" << PlayerErrors();
  }
}

TEST_F(KeyboardTest, F1OpensTheHelpCardInTheMessageBoxesWindow) {
  StartPlayer(WriteTwoPages);
  WaitForPage(Glyphs(8, 16));
  Type(session, window, "F1");
  const std::string card = WaitForBox();
  ASSERT_FALSE(card.empty()) << PlayerErrors();
  EXPECT_TRUE(WaitForActive(card)) << "the card takes the focus, as a message box does";
  // The shot is written into the current folder, and nothing in the test reads it back.
  session.Run("import -window root " + std::filesystem::current_path().string() + "/help-card.png");
  session.Run("xdotool windowactivate --sync " + card + " key Return");
  // Polls until no box is left; the check after it fails if the wait ran out.
  WaitFor([&] { return WaitForBox(0).empty(); }, Patience);
  EXPECT_TRUE(WaitForBox(0).empty()) << "Return closes the card";
  Type(session, window, "space");
  EXPECT_EQ(InkOnPage(WaitForPage(Glyphs(4, 30)), Left, Top), 4 * 30 * 30)
      << "the scene goes on after the card";
}

}  // namespace
}  // namespace washi::desktop
