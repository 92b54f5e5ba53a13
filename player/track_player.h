#pragma once

// Scene music and sound: numbered wave files under the game folder, played
// once or in a loop through one media device, so that at most one track
// sounds at a time.

#include <cstdint>
#include <string>

#include "player/media_player.h"

namespace washi {

class TrackPlayer {
 public:
  // `exeDir` ends in a path separator. Makes the first notice request, so the
  // caller need not. `mpCD` must outlive the TrackPlayer; the caller routes
  // the device's notices to mpCDNotify.
  TrackPlayer(MediaPlayer& mpCD, std::string exeDir);

  // Plays track n once; n = 0 only stops. Throws MediaError when the file
  // cannot be opened; nothing plays then.
  void PlayTrack(int32_t n);
  // Plays track n and restarts it at each end (track 0 included). Throws
  // MediaError when the file cannot be opened; nothing plays then.
  void LoopTrack(int32_t n);
  // The device's notice handler: restarts a looped track that has reached its
  // end, and renews the notice request.
  void mpCDNotify();

  // FExeDir + "CD/Track" + n + ".wav", n in decimal without leading zeros.
  std::string TrackFileName(int32_t n) const;
  bool Looping() const { return FLooping; }

  // Silences every track, the one playing and those to come, or lets them
  // be heard again; playback itself goes on unchanged.
  void SetMuted(bool muted);
  bool Muted() const { return muted_; }

 private:
  void OpenAndPlay(int32_t n);

  MediaPlayer& mpCD;
  std::string FExeDir;
  bool FLooping = false;
  bool muted_ = false;
};

// The engine's two track requests: the track byte widened without sign.
inline void EnginePlayTrack(TrackPlayer& player, uint8_t n) {
  player.PlayTrack(static_cast<int32_t>(n));
}
inline void EngineLoopTrack(TrackPlayer& player, uint8_t n) {
  player.LoopTrack(static_cast<int32_t>(n));
}

}  // namespace washi
