#pragma once

// The media device on Windows: one wave file at a time through waveOut,
// handed to the system's wave mapper in the file's own PCM format. The device
// reports the end of a sound to a message-only window of the player's, so
// the notice runs on the user-interface thread when the form's pump
// dispatches it. With no sound device (or one that refuses a track's format)
// the track plays silently and a timer ends it on time.

#include <windows.h>

// After windows.h, whose types it uses.
#include <mmsystem.h>

#include <cstdint>
#include <string>

#include "backends/win32/wave_file.h"
#include "player/media_play_state.h"
#include "player/media_player.h"

namespace washi {

class WaveOutPlayer final : public MediaPlayer {
 public:
  // Call on the thread that pumps the form's events. Throws MediaError when
  // even the player's window cannot be made.
  WaveOutPlayer();
  ~WaveOutPlayer() override;
  WaveOutPlayer(const WaveOutPlayer&) = delete;
  WaveOutPlayer& operator=(const WaveOutPlayer&) = delete;

  void Close() override;
  void Open(const std::string& path) override;
  void Play() override;
  int64_t Position() const override;
  int64_t Length() const override;
  void RequestNotice() override;
  void SetMuted(bool muted) override;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  void CloseDevice();
  void ReleaseFile();
  void QueueNotice(uint32_t playId);
  void TakeNotice(uint32_t playId);
  void ApplyVolume();
  // Says once on standard error why tracks play silently.
  void ReportSilence(const std::string& reason);

  HWND window_ = nullptr;
  HWAVEOUT device_ = nullptr;
  WAVEHDR header_{};
  bool headerPrepared_ = false;
  WaveSound sound_;
  // Its latest play's number is what a play sounding on the device or its
  // silent timer carries.
  MediaPlayState state_;
  bool sounding_ = false;
  DWORD startTicks_ = 0;
  bool muted_ = false;
  bool silenceReported_ = false;
};

}  // namespace washi
