/*
 * Drives TrackPlayer against a FakeMediaPlayer whose notices reach the player's mpCDNotify only
 * when a test pumps them. This lets each test decide when the event loop would run. The tests
 * check the file name built for a track number and the close, open and play commands each request
 * sends. They also walk scripted runs through the silent, play-once and looping states, check that
 * every notice renews the notice request, and check that a missing file leaves everything silent.
 */
#include "player/track_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_media_player.h"

namespace washi {
namespace {

// Passed as the executable's directory; it ends in '/' because track names are appended to it
// directly.
const std::string PlayerGameDir = "/game/";

std::string TrackFile(int n) {
  return PlayerGameDir + "CD/Track" + std::to_string(n) + ".wav";
}

// device is declared before player, so it is built before being handed to TrackPlayer's
// constructor; the handler is set after both exist.
struct TrackPlayerFixture {
  FakeMediaPlayer device;
  TrackPlayer player{device, PlayerGameDir};

  TrackPlayerFixture() {
    // Tracks 0 to 5 and 12 exist with lengths 1000 + n, e.g. 1012 ms for track 12; any other
    // number, such as 9, makes Open throw.
    for (int n : {0, 1, 2, 3, 4, 5, 12}) device.files[TrackFile(n)] = 1000 + n;
    device.SetNoticeHandler([this] { player.mpCDNotify(); });
  }
};

TEST(TrackFileName, IsTheDecimalNumberWithoutLeadingZeros) {
  struct Case {
    std::string exeDir;
    int32_t n;
    std::string expected;
  };
  // Numbers are written in plain decimal, including 0, negatives ("Track-3") and INT32_MAX, and
  // the directory is used as given, spaces and "./" included.
  const Case cases[] = {
      {"/game/", 7, "/game/CD/Track7.wav"},   {"/game/", 12, "/game/CD/Track12.wav"},
      {"/game/", 0, "/game/CD/Track0.wav"},   {"/game/", 255, "/game/CD/Track255.wav"},
      {"/game/", -3, "/game/CD/Track-3.wav"}, {"/opt/a b/", 2147483647, "/opt/a b/CD/Track2147483647.wav"},
      {"./", 1, "./CD/Track1.wav"},
  };
  FakeMediaPlayer device;
  for (const Case& c : cases) {
    TrackPlayer player(device, c.exeDir);
    EXPECT_EQ(player.TrackFileName(c.n), c.expected) << c.exeDir << " " << c.n;
  }
}

// The constructor issues no command but leaves a notice request pending; the first Close takes it
// up, so the first Pump after a request delivers that close's notice.
TEST(TrackPlayer, StartsSilentWithANoticeRequested) {
  TrackPlayerFixture f;
  EXPECT_FALSE(f.player.Looping());
  EXPECT_TRUE(f.device.noticeRequested);
  EXPECT_TRUE(f.device.log.empty());
}

TEST(TrackPlayer, RequestsCloseThenOpenThenPlay) {
  struct Case {
    const char* name;
    bool loop;
    int32_t n;
    std::vector<std::string> log;
    bool looping;
  };
  // Track 0 means stop for PlayTrack, which sends only "close", but LoopTrack(0) opens Track0.wav
  // like any other number.
  const Case cases[] = {
      {"play once", false, 3, {"close", "open " + TrackFile(3), "play"}, false},
      {"play 0 only stops", false, 0, {"close"}, false},
      {"loop", true, 4, {"close", "open " + TrackFile(4), "play"}, true},
      {"loop 0 opens Track0", true, 0, {"close", "open " + TrackFile(0), "play"}, true},
      {"track 12", false, 12, {"close", "open " + TrackFile(12), "play"}, false},
  };
  for (const Case& c : cases) {
    TrackPlayerFixture f;
    if (c.loop) {
      f.player.LoopTrack(c.n);
    } else {
      f.player.PlayTrack(c.n);
    }
    EXPECT_EQ(f.device.log, c.log) << c.name;
    EXPECT_EQ(f.player.Looping(), c.looping) << c.name;
  }
}

// 255 and 200 must name Track255 and Track200, not the negative numbers a signed byte would give.
TEST(TrackPlayer, EngineRequestsWidenTheTrackByteWithoutSign) {
  TrackPlayerFixture f;
  f.device.files[TrackFile(255)] = 500;
  f.device.files[TrackFile(200)] = 500;
  EnginePlayTrack(f.player, 255);
  EXPECT_EQ(f.device.openPath, TrackFile(255));
  EXPECT_FALSE(f.player.Looping());
  EngineLoopTrack(f.player, 200);
  EXPECT_EQ(f.device.openPath, TrackFile(200));
  EXPECT_TRUE(f.player.Looping());
}

// Scripted runs through the states: silent, playing once, looping.
enum class Do { Play, Loop, End, Advance, Pump };
// n is the track for Play and Loop and the milliseconds for Advance; End and Pump ignore it.
struct Step {
  Do what;
  int32_t n = 0;
};

// The state expected once every step has run: the fake's open file, whether it is playing, the
// player's loop flag, and the count of "play" commands sent.
struct StateCase {
  const char* name;
  std::vector<Step> steps;
  std::string openPath;  // empty: closed
  bool playing;
  bool looping;
  int plays;
};

// End and Advance only move the fake's sound; their notices wait until a Pump step delivers them.
void RunSteps(TrackPlayerFixture& f, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    switch (step.what) {
      case Do::Play:
        f.player.PlayTrack(step.n);
        break;
      case Do::Loop:
        f.player.LoopTrack(step.n);
        break;
      case Do::End:
        f.device.PlayToEnd();
        break;
      case Do::Advance:
        f.device.Advance(step.n);
        break;
      case Do::Pump:
        f.device.Pump();
        break;
    }
  }
}

TEST(TrackPlayer, FollowsTheStateTable) {
  // Example "a loop restarts at its end": Loop 2 sends close, open and play (1 play), the first
  // Pump delivers the close's notice, End queues the end notice, and the last Pump restarts the
  // track, giving 2 plays. Six ends in the next case give 1 + 6 = 7.
  const StateCase cases[] = {
      {"a track played once stays open at its end",
       {{Do::Play, 1}, {Do::Pump}, {Do::End}, {Do::Pump}},
       TrackFile(1),
       false,
       false,
       1},
      {"play 0 during a track stops it", {{Do::Play, 1}, {Do::Play, 0}, {Do::Pump}}, "", false, false, 1},
      {"play 0 during a loop stops it for good",
       {{Do::Loop, 2}, {Do::Play, 0}, {Do::Pump}, {Do::End}, {Do::Pump}},
       "",
       false,
       false,
       1},
      {"a loop restarts at its end",
       {{Do::Loop, 2}, {Do::Pump}, {Do::End}, {Do::Pump}},
       TrackFile(2),
       true,
       true,
       2},
      {"a loop restarts every time, without limit",
       {{Do::Loop, 2},
        {Do::Pump},
        {Do::End},
        {Do::Pump},
        {Do::End},
        {Do::Pump},
        {Do::End},
        {Do::Pump},
        {Do::End},
        {Do::Pump},
        {Do::End},
        {Do::Pump},
        {Do::End},
        {Do::Pump}},
       TrackFile(2),
       true,
       true,
       7},
      {"a loop of track 0 restarts", {{Do::Loop, 0}, {Do::End}, {Do::Pump}}, TrackFile(0), true, true, 2},
      {"play once during a loop ends the loop",
       {{Do::Loop, 2}, {Do::Pump}, {Do::Advance, 300}, {Do::Play, 3}, {Do::Pump}, {Do::End}, {Do::Pump}},
       TrackFile(3),
       false,
       false,
       2},
      {"a new loop replaces the old one",
       {{Do::Loop, 2}, {Do::Pump}, {Do::Loop, 4}, {Do::Pump}, {Do::End}, {Do::Pump}},
       TrackFile(4),
       true,
       true,
       3},
      {"a loop after a play once loops",
       {{Do::Play, 1}, {Do::End}, {Do::Loop, 3}, {Do::End}, {Do::Pump}},
       TrackFile(3),
       true,
       true,
       3},
      // The loop's file already stands at its end when the superseded notice of
      // the earlier play arrives: that notice restarts it, and the file's own
      // end notice then finds it playing and changes nothing.
      {"a loop that ends before the superseded notice arrives restarts once",
       {{Do::Play, 1}, {Do::Loop, 2}, {Do::End}, {Do::Pump}},
       TrackFile(2),
       true,
       true,
       3},
  };
  for (const StateCase& c : cases) {
    TrackPlayerFixture f;
    RunSteps(f, c.steps);
    EXPECT_EQ(f.device.openPath, c.openPath) << c.name;
    EXPECT_EQ(f.device.playing, c.playing) << c.name;
    EXPECT_EQ(f.player.Looping(), c.looping) << c.name;
    EXPECT_EQ(f.device.Plays(), c.plays) << c.name;
  }
}

// FakeMediaPlayer.Play rewinds a file standing at its length, so the restart must show position 0.
TEST(TrackPlayer, ARestartPlaysFromTheBeginning) {
  TrackPlayerFixture f;
  f.player.LoopTrack(5);
  f.device.PlayToEnd();
  ASSERT_EQ(f.device.Position(), f.device.Length());
  f.device.Pump();
  EXPECT_TRUE(f.device.playing);
  EXPECT_EQ(f.device.Position(), 0);
}

TEST(TrackPlayer, NoticesBeforeTheEndChangeNothingButRenewTheRequest) {
  TrackPlayerFixture f;
  // The constructor's request is taken up by the loop's Close; the plays of the
  // superseded tracks answer too. None of them finds the new track at its end.
  f.player.PlayTrack(1);
  f.device.Advance(10);
  f.player.LoopTrack(2);
  f.device.Advance(10);
  f.player.LoopTrack(3);
  f.device.Advance(10);
  // At least three notices are queued: the close that took up the constructor's request, and the
  // plays of tracks 1 and 2, each ended by the next LoopTrack's Close. The last play cleared the
  // request.
  ASSERT_GE(f.device.pendingNotices, 3);
  EXPECT_FALSE(f.device.noticeRequested);

  // Track 3 stands at 10 ms, not at its end, so no notice may restart or change it; only the
  // request comes back.
  const auto logBefore = f.device.log;
  f.device.Pump();
  EXPECT_EQ(f.device.log, logBefore);
  EXPECT_TRUE(f.device.playing);
  EXPECT_EQ(f.device.Position(), 10);
  EXPECT_TRUE(f.player.Looping());
  EXPECT_TRUE(f.device.noticeRequested);
}

TEST(TrackPlayer, EveryNoticeRenewsTheRequest) {
  // Looping or not, at the end or not: the handler always asks again.
  const std::vector<std::vector<Step>> runs = {
      {{Do::Play, 1}, {Do::End}},
      {{Do::Play, 0}},
      {{Do::Loop, 2}},
      {{Do::Loop, 2}, {Do::End}},
  };
  for (const auto& steps : runs) {
    TrackPlayerFixture f;
    RunSteps(f, steps);
    // Clears the request and queues one notice by hand, so the renewed request can only come from
    // the handler.
    f.device.noticeRequested = false;
    f.device.pendingNotices = 1;
    f.device.Pump();
    EXPECT_TRUE(f.device.noticeRequested);
  }
}

TEST(TrackPlayer, AFileThatCannotBeOpenedLeavesThePlayerSilent) {
  struct Case {
    const char* name;
    std::vector<Step> before;
    bool loop;
  };
  // Each case ends with track 9, which the fixture never gives a file.
  const Case cases[] = {
      {"play once from silence", {}, false},
      {"loop from silence", {}, true},
      {"play once during a loop", {{Do::Loop, 2}, {Do::Pump}}, false},
      {"loop during a loop", {{Do::Loop, 2}, {Do::Pump}}, true},
      {"loop during a play once", {{Do::Play, 1}}, true},
  };
  for (const Case& c : cases) {
    TrackPlayerFixture f;
    RunSteps(f, c.before);
    try {
      if (c.loop) {
        f.player.LoopTrack(9);
      } else {
        f.player.PlayTrack(9);
      }
      ADD_FAILURE() << c.name << ": no error";
    } catch (const MediaError& error) {
      // The error must name the missing file's path.
      EXPECT_NE(std::string(error.what()).find(TrackFile(9)), std::string::npos)
          << c.name << ": " << error.what();
    }
    EXPECT_FALSE(f.player.Looping()) << c.name;
    // The fake clears openPath before throwing, so the device is left closed.
    EXPECT_TRUE(f.device.openPath.empty()) << c.name;
    EXPECT_FALSE(f.device.playing) << c.name;
    const int plays = f.device.Plays();
    // Delivers whatever was queued, then tries to end a sound; with nothing playing, PlayToEnd
    // does nothing, and no notice may start a play.
    f.device.Pump();
    f.device.PlayToEnd();
    f.device.Pump();
    EXPECT_EQ(f.device.Plays(), plays) << c.name << ": something played after the failure";
  }
}

}  // namespace
}  // namespace washi
