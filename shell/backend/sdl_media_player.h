#pragma once

// The media device on SDL2_mixer. Any PCM wave file that SDL reads (8 or 16
// bits, mono or stereo, any rate) is converted to the device format when it
// is opened. The end of playback is detected on the mixer's audio thread,
// which only posts an SDL event; the notice itself runs when the event pump
// hands that event to HandleMediaEvent, on the user-interface thread.

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "shell/media_player.h"

struct Mix_Chunk;

namespace washi {

class SdlMediaPlayer : public MediaPlayer {
 public:
  // Call after SDL_Init; initialises SDL audio and opens the device itself.
  // When no sound device can be opened, plays silently through SDL's "dummy"
  // driver, which still ends tracks on time, and says so once on stderr.
  // Only one SdlMediaPlayer may exist at a time; a second one throws
  // MediaError. Throws MediaError when even silent playback cannot start.
  SdlMediaPlayer();
  ~SdlMediaPlayer() override;
  SdlMediaPlayer(const SdlMediaPlayer&) = delete;
  SdlMediaPlayer& operator=(const SdlMediaPlayer&) = delete;

  void Close() override;
  void Open(const std::string& path) override;
  void Play() override;
  int64_t Position() const override;
  int64_t Length() const override;
  void RequestNotice() override;
  void SetMuted(bool muted) override;

  // True when playing through the silent fallback.
  bool Silent() const { return silent_; }

 private:
  friend bool HandleMediaEvent(const SDL_Event& event);
  friend void ChannelFinished(int channel);

  enum class PlayState { Closed, Stopped, Playing, AtEnd };

  void OpenDevice();
  void ReleaseFile();
  void QueueNotice(uint32_t playId);
  void TakeEvent(const SDL_Event& event);
  bool UseNoticeRequest();

  Mix_Chunk* chunk_ = nullptr;
  std::string path_;
  PlayState state_ = PlayState::Closed;
  int64_t lengthMs_ = 0;
  uint64_t startTicks_ = 0;
  bool noticeRequested_ = false;
  bool silent_ = false;
  // The number of the latest play; the audio thread tags each end with it.
  std::atomic<uint32_t> playId_{0};
};

// The event pump passes every SDL event here; returns true when the event was
// a media notice, which has then been delivered.
bool HandleMediaEvent(const SDL_Event& event);

}  // namespace washi
