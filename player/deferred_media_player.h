#pragma once

// A media device that is opened only when the first track needs it. Opening
// a sound device can take a tenth of a second or more (a sound server to
// look for, a card to probe, a fallback to try), and a scene that never plays
// a track should not pay for it at all, let alone before its first frame.

#include <functional>
#include <memory>
#include <string>

#include "player/media_player.h"

namespace washi {

class DeferredMediaPlayer final : public MediaPlayer {
 public:
  using Factory = std::function<std::unique_ptr<MediaPlayer>()>;

  // `openDevice` makes the real device; it may throw MediaError, which then
  // comes out of the command that needed the device, and the next such
  // command tries again.
  explicit DeferredMediaPlayer(Factory openDevice) : openDevice_(std::move(openDevice)) {}

  // Until the device exists nothing is open: a close has nothing to stop,
  // and the notice it owes is delivered once the device can deliver notices.
  void Close() override;
  void Open(const std::string& path) override;
  void Play() override;
  int64_t Position() const override { return device_ ? device_->Position() : 0; }
  int64_t Length() const override { return device_ ? device_->Length() : 0; }
  void RequestNotice() override;
  // Remembered until the device exists, which is then opened silenced.
  void SetMuted(bool muted) override;
  void DeliverQueuedNotices() override {
    if (device_) device_->DeliverQueuedNotices();
  }

  bool DeviceOpen() const { return device_ != nullptr; }

 private:
  MediaPlayer& Device();

  Factory openDevice_;
  std::unique_ptr<MediaPlayer> device_;
  bool noticeRequested_ = false;
  bool closeNoticeOwed_ = false;
  bool muted_ = false;
};

}  // namespace washi
