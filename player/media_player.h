#pragma once

// The media device that track playback drives: one wave file at a time,
// played asynchronously, reporting back through notices. Each back end
// implements it for the player; tests drive the track logic with a fake.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace washi {

// Raised when a file cannot be opened. The text gives the reason and names the
// file, so that the error box alone tells the user what to fix.
class MediaError : public std::runtime_error {
 public:
  explicit MediaError(const std::string& what) : std::runtime_error(what) {}
};

class MediaPlayer {
 public:
  using NoticeHandler = std::function<void()>;

  virtual ~MediaPlayer() = default;

  // Stops and releases the open file; does nothing when none is open.
  virtual void Close() = 0;
  // Opens `path`, closing nothing: the caller closes first. On failure throws
  // MediaError naming `path`, and the player stays closed.
  virtual void Open(const std::string& path) = 0;
  // Starts playing from the current position and returns at once; rewinds
  // first when the position equals the length. Every Play is answered by
  // exactly one notice: when the file ends, or when a later command
  // supersedes it. With no file open nothing plays and the notice comes at
  // once.
  virtual void Play() = 0;
  // Current position and total length of the open file, in milliseconds; the
  // position equals the length exactly when playback has reached the end.
  // Both are 0 when no file is open.
  virtual int64_t Position() const = 0;
  virtual int64_t Length() const = 0;
  // Asks for a notice when the next command (Close, Open or Play) completes,
  // whether it succeeds or fails; that command uses the request up.
  virtual void RequestNotice() = 0;
  // Silences the device, for what plays now and what plays later, or lets
  // it be heard again. Positions, lengths and notices are not affected.
  virtual void SetMuted(bool muted) = 0;
  // For a device that queues notices on a thread of its own: the platform's
  // pump calls this on the interface thread (Platform::SetPumpHook) to
  // deliver them, in order. Others deliver through their own messages.
  virtual void DeliverQueuedNotices() {}

  // Notices are delivered only on the user-interface thread, never from
  // inside a command: a command queues its notice, and the back end delivers
  // it from the event pump.
  void SetNoticeHandler(NoticeHandler handler) { noticeHandler_ = std::move(handler); }

 protected:
  void DeliverNotice() {
    if (noticeHandler_) noticeHandler_();
  }

 private:
  NoticeHandler noticeHandler_;
};

}  // namespace washi
