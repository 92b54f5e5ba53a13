#include "player/track_player.h"

#include <utility>

namespace washi {

TrackPlayer::TrackPlayer(MediaPlayer& mpCDDevice, std::string exeDir)
    : mpCD(mpCDDevice), FExeDir(std::move(exeDir)) {
  mpCD.RequestNotice();
}

std::string TrackPlayer::TrackFileName(int32_t n) const {
  return FExeDir + "CD/Track" + std::to_string(n) + ".wav";
}

void TrackPlayer::OpenAndPlay(int32_t n) {
  mpCD.Open(TrackFileName(n));
  mpCD.Play();
}

void TrackPlayer::PlayTrack(int32_t n) {
  FLooping = false;
  mpCD.Close();
  if (n == 0) return;
  OpenAndPlay(n);
}

void TrackPlayer::LoopTrack(int32_t n) {
  FLooping = false;
  mpCD.Close();
  OpenAndPlay(n);
  // Only now: a failed open leaves the loop off.
  FLooping = true;
}

void TrackPlayer::mpCDNotify() {
  // Notices also come from the open and from superseded plays; only one that
  // finds the file at its end restarts it. Position is read before Length.
  if (FLooping) {
    const int64_t position = mpCD.Position();
    if (position == mpCD.Length()) {
      FLooping = false;
      mpCD.Play();
      FLooping = true;
    }
  }
  mpCD.RequestNotice();
}

void TrackPlayer::SetMuted(bool muted) {
  muted_ = muted;
  mpCD.SetMuted(muted);
}

}  // namespace washi
