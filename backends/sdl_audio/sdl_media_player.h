#pragma once

// The media device on SDL's own audio. Any wave file that SDL reads (8 or 16
// bits, mono or stereo, any rate) is converted to the device format when it
// is opened. One track sounds at a time, so no mixer is needed, nor the
// codec libraries a mixer library brings along. The end of playback is
// detected on SDL's audio thread, which only queues it and wakes the event
// loop through the hook it was given; the notice itself runs when the event
// pump calls DeliverQueuedNotices, on the user-interface thread.

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "player/media_play_state.h"
#include "player/media_player.h"

namespace washi {

class SdlMediaPlayer : public MediaPlayer {
 public:
  // Loads SDL, initialises its audio and opens the device.
  // When no sound device can be opened, plays silently through SDL's "dummy"
  // driver, which still ends tracks on time, and says so once on stderr.
  // Only one SdlMediaPlayer may exist at a time; a second one throws
  // MediaError. Throws MediaError when even silent playback cannot start.
  // `wake` is called on the audio thread each time a notice is queued.
  explicit SdlMediaPlayer(std::function<void()> wake = {});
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
  void DeliverQueuedNotices() override;

  // True when playing through the silent fallback.
  bool Silent() const { return silent_; }
  // The format every track is converted to and the device plays.
  const SDL_AudioSpec& DeviceSpec() const { return spec_; }

 private:
  static void FillBuffer(void* player, Uint8* stream, int length);

  void Start();
  void OpenDevice();
  void ReleaseFile();
  void QueueNotice(uint32_t playId);

  std::function<void()> wake_;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
  // The open track in the device format. While a play sounds, the audio
  // thread reads it from `cursor_` on; both change only under the device lock.
  std::vector<uint8_t> sound_;
  size_t cursor_ = 0;
  bool sounding_ = false;
  std::string path_;
  // The audio thread tags each end with the latest play's number, which
  // changes only under the device lock.
  MediaPlayState state_;
  uint64_t startTicks_ = 0;
  bool silent_ = false;
  std::atomic<bool> muted_{false};
  // Notices not yet delivered, oldest first, each with its play's number
  // (none for a command's); queued on either thread.
  std::mutex noticesLock_;
  std::vector<uint32_t> notices_;
};

}  // namespace washi
