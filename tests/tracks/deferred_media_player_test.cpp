// The media device opened on first need: no device for a scene without
// tracks, the same commands and notices as the device itself once it is
// needed, and a device that fails to open reported and tried again.

#include "player/deferred_media_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "player/track_player.h"
#include "tests/support/fake_media_player.h"

namespace washi {
namespace {

const std::string GameDir = "/game/";

std::string Track(int n) {
  return GameDir + "CD/Track" + std::to_string(n) + ".wav";
}

struct DeferredFixture {
  FakeMediaPlayer* device = nullptr;  // owned by `player` once made
  int opened = 0;
  bool failToOpen = false;
  DeferredMediaPlayer player{[this]() -> std::unique_ptr<MediaPlayer> {
    if (failToOpen) throw MediaError("Cannot start sound: no device");
    ++opened;
    auto made = std::make_unique<FakeMediaPlayer>();
    for (int n : {1, 2}) made->files[Track(n)] = 500;
    device = made.get();
    return made;
  }};
  TrackPlayer tracks{player, GameDir};
  int notices = 0;

  DeferredFixture() {
    player.SetNoticeHandler([this] {
      ++notices;
      tracks.mpCDNotify();
    });
  }
};

TEST(DeferredMediaPlayer, OpensNoDeviceUntilATrackIsOpened) {
  DeferredFixture f;
  f.tracks.PlayTrack(0);  // a stop with nothing playing
  f.tracks.PlayTrack(0);
  EXPECT_EQ(f.opened, 0);
  EXPECT_FALSE(f.player.DeviceOpen());
  EXPECT_EQ(f.player.Position(), 0);
  EXPECT_EQ(f.player.Length(), 0);

  f.tracks.LoopTrack(1);
  EXPECT_EQ(f.opened, 1);
  f.tracks.PlayTrack(2);
  EXPECT_EQ(f.opened, 1) << "one device for the whole run";
}

// The owed notice of the first close and the renewed request reach the
// device before its first open, so the loop restarts at the track's end as
// it does on a device that was there from the start.
TEST(DeferredMediaPlayer, HandsEarlierCommandsToTheDeviceInOrder) {
  DeferredFixture f;
  f.tracks.LoopTrack(1);
  ASSERT_NE(f.device, nullptr);
  EXPECT_EQ(f.device->log, (std::vector<std::string>{"close", "open " + Track(1), "play"}));
  EXPECT_EQ(f.device->Pump(), 1) << "the first close's notice";
  EXPECT_EQ(f.notices, 1);
  EXPECT_TRUE(f.device->noticeRequested);

  f.device->PlayToEnd();
  f.device->Pump();
  EXPECT_EQ(f.device->Plays(), 2) << "the loop restarted";
  EXPECT_TRUE(f.tracks.Looping());
}

TEST(DeferredMediaPlayer, ADeviceThatCannotOpenFailsTheTrackAndIsTriedAgain) {
  DeferredFixture f;
  f.failToOpen = true;
  EXPECT_THROW(f.tracks.PlayTrack(1), MediaError);
  EXPECT_FALSE(f.player.DeviceOpen());
  EXPECT_FALSE(f.tracks.Looping());

  f.failToOpen = false;
  f.tracks.PlayTrack(1);
  ASSERT_TRUE(f.player.DeviceOpen());
  EXPECT_EQ(f.player.Length(), 500);
}

// M can be pressed before any track has needed the device: the device that
// opens later must start as the reader last left it.
TEST(DeferredMediaPlayer, MutingBeforeTheDeviceOpensHoldsForIt) {
  struct Case {
    const char* what;
    std::vector<bool> presses;  // SetMuted calls before the first track
    bool muted;
  };
  const Case kCases[] = {
      {"never muted", {}, false},
      {"muted", {true}, true},
      {"muted, then unmuted", {true, false}, false},
  };
  for (const Case& c : kCases) {
    DeferredFixture f;
    for (bool mute : c.presses) f.tracks.SetMuted(mute);
    EXPECT_EQ(f.opened, 0) << c.what;
    f.tracks.PlayTrack(1);
    ASSERT_NE(f.device, nullptr) << c.what;
    EXPECT_EQ(f.device->muted, c.muted) << c.what;
    f.tracks.SetMuted(!c.muted);
    EXPECT_EQ(f.device->muted, !c.muted) << c.what << ": once open, the device hears of it at once";
  }
}

}  // namespace
}  // namespace washi
