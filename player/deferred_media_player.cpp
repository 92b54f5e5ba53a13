#include "player/deferred_media_player.h"

namespace washi {

MediaPlayer& DeferredMediaPlayer::Device() {
  if (!device_) {
    std::unique_ptr<MediaPlayer> device = openDevice_();
    device->SetNoticeHandler([this] { DeliverNotice(); });
    if (muted_) device->SetMuted(true);
    // The commands that came before the device are handed to it in their
    // order, so that their notices arrive as they would have.
    if (closeNoticeOwed_) {
      device->RequestNotice();
      device->Close();
      closeNoticeOwed_ = false;
    }
    if (noticeRequested_) device->RequestNotice();
    noticeRequested_ = false;
    device_ = std::move(device);
  }
  return *device_;
}

void DeferredMediaPlayer::Close() {
  if (device_) {
    device_->Close();
    return;
  }
  if (noticeRequested_) {
    noticeRequested_ = false;
    closeNoticeOwed_ = true;
  }
}

void DeferredMediaPlayer::Open(const std::string& path) {
  Device().Open(path);
}

void DeferredMediaPlayer::Play() {
  Device().Play();
}

void DeferredMediaPlayer::RequestNotice() {
  if (device_) {
    device_->RequestNotice();
  } else {
    noticeRequested_ = true;
  }
}

void DeferredMediaPlayer::SetMuted(bool muted) {
  muted_ = muted;
  if (device_) device_->SetMuted(muted);
}

}  // namespace washi
