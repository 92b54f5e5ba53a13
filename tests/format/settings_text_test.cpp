/*
 * Tests the settings text. WriteSettingsText writes a comment line and one line per setting.
 * ReadSettingsText reads such text back, adding a note for each line it cannot use. A bad line
 * leaves its setting at the default or at an earlier line's value, and reading goes on, with later
 * lines overriding earlier ones. Bad numbers and words, control bytes, overlong lines and text
 * past 200 lines become notes, and random text must still give values in range.
 */
#include "format/settings_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace washi {
namespace {

TEST(SettingsText, ReadsBackEverySettingItWrote) {
  // The cases include each setting at its limits: volume 1 and VolumeSteps, and a pause of 0 and
  // LongestAutoPauseMs.
  for (const Settings& settings : {Settings{}, Settings{1, true, 0}, Settings{5, false, LongestAutoPauseMs},
                                   Settings{VolumeSteps, true, 37}}) {
    std::vector<std::string> notes;
    EXPECT_EQ(ReadSettingsText(WriteSettingsText(settings), notes), settings);
    // The message is built only when the check fails, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(notes.empty()) << notes.front();
  }
  EXPECT_EQ(WriteSettingsText(Settings{}), "# washi settings\nvolume 8\nmute off\nauto-pause 100\n");
}

TEST(SettingsText, TakesWhatItCanOfADamagedFileAndSaysWhatItSkipped) {
  struct Case {
    const char* what;
    std::string text;
    Settings expected;
    std::vector<std::string> notes;
  };
  const std::vector<Case> cases = {
      {"nothing", "", Settings{}, {}},
      {"comments, blank lines, spaces and CRLF", "# x\n\n  volume   3 \r\n\tmute on\r\n", Settings{3, true, 100}, {}},
      {"no final line end", "auto-pause 250", Settings{8, false, 250}, {}},
      {"a later line wins", "volume 2\nvolume 6\n", Settings{6, false, 100}, {}},
      {"volume 0", "volume 0\nmute on\n", Settings{8, true, 100}, {"line 1: volume 0 is not one of 1 to 8"}},
      {"volume 9", "volume 9\n", Settings{}, {"line 1: volume 9 is not one of 1 to 8"}},
      {"a negative volume", "volume -1\n", Settings{}, {"line 1: volume -1 is not one of 1 to 8"}},
      {"a volume with a sign", "volume +3\n", Settings{}, {"line 1: volume +3 is not one of 1 to 8"}},
      {"a volume with a unit", "volume 3x\n", Settings{}, {"line 1: volume 3x is not one of 1 to 8"}},
      {"a huge number", "auto-pause 99999999999999999999\n", Settings{},
       {"line 1: auto-pause 99999999999999999999 is not a number of milliseconds from 0 to 10000"}},
      {"a pause past the longest", "auto-pause 10001\n", Settings{},
       {"line 1: auto-pause 10001 is not a number of milliseconds from 0 to 10000"}},
      {"mute yes", "mute yes\n", Settings{}, {"line 1: mute yes is neither on nor off"}},
      {"no value", "volume\n", Settings{}, {"line 1: volume needs one value"}},
      {"two values", "volume 3 4\n", Settings{}, {"line 1: volume needs one value"}},
      {"an unknown name", "brightness 4\nvolume 4\n", Settings{4, false, 100},
       {"line 1: no setting is called brightness"}},
      {"control bytes", std::string("\x1b[2J 1\n"), Settings{}, {"line 1: no setting is called ?[2J"}},
      {"an overlong line", "volume 3" + std::string(300, ' ') + "\nmute on\n", Settings{8, true, 100},
       {"line 1: longer than 200 bytes"}},
      {"a NUL in a value", std::string("volume 3\0\n", 10), Settings{}, {"line 1: volume 3? is not one of 1 to 8"}},
  };
  for (const Case& test : cases) {
    std::vector<std::string> notes;
    EXPECT_EQ(ReadSettingsText(test.text, notes), test.expected) << test.what;
    EXPECT_EQ(notes, test.notes) << test.what;
  }
}

TEST(SettingsText, StopsReadingAFileOfEndlessLines) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "volume 3\n";
  text += "volume 5\n";
  std::vector<std::string> notes;
  EXPECT_EQ(ReadSettingsText(text, notes).Volume, 3);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "the lines after line 200 are not read");
}

TEST(SettingsText, NoiseGivesSettingsInRange) {
  // The fixed seed gives the same noise on every run, so a failure repeats.
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 80);
    for (int i = 0; i < length; ++i) {
      // sizeof minus one leaves out the terminating NUL, so only the listed characters are drawn.
      const char pieces[] = "volume mute auto-pause on off 0123456789\n \t#-x\xff";
      text += pieces[random() % (sizeof pieces - 1)];
    }
    std::vector<std::string> notes;
    const Settings settings = ReadSettingsText(text, notes);
    ASSERT_GE(settings.Volume, 1) << text;
    ASSERT_LE(settings.Volume, VolumeSteps) << text;
    ASSERT_LE(settings.AutoPauseMs, LongestAutoPauseMs) << text;
  }
}

}  // namespace
}  // namespace washi
