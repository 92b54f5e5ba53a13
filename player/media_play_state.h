#pragma once

// What a media device says about its one track, whatever sounds it: open or
// not, its length, whether a play is sounding, the play numbers that tell a
// play's own end notice from a superseded one's, and the notice request that
// the next command uses up. The device does the sounding and the queueing of
// notices; this decides what they mean.

#include <cstdint>

namespace washi {

// Notices of commands carry no play; plays are numbered from 1.
inline constexpr uint32_t NoPlay = 0;

class MediaPlayState {
 public:
  void RequestNotice() { noticeRequested_ = true; }
  // Whether the command now running answers with a notice; the request is
  // used up either way.
  bool TakeNoticeRequest();

  // Nothing open (after a close, or before an open that may fail).
  void Close();
  // A track of `lengthMs` is open and stopped at its start.
  void Open(int64_t lengthMs);

  // A play command; it always answers with its own notice, so the request is
  // used up. Returns the new play's number, or NoPlay when there is nothing
  // to start: nothing open, or a play sounding already, which goes on and
  // whose end answers this play instead. The caller then answers at once.
  uint32_t Play();

  // The play sounding or the one that sounded last; what its end notice carries.
  uint32_t CurrentPlay() const { return play_; }
  bool Playing() const { return state_ == State::Playing; }

  // A notice delivered: the end notice of the play sounding moves it to the end.
  void Deliver(uint32_t play);

  // The position `elapsedMs` after the play began. Only the end notice moves
  // the position onto the length, so a notice that comes earlier can never
  // be taken for the end.
  int64_t Position(int64_t elapsedMs) const;
  int64_t Length() const { return state_ == State::Closed ? 0 : lengthMs_; }

 private:
  enum class State { Closed, Stopped, Playing, AtEnd };

  State state_ = State::Closed;
  int64_t lengthMs_ = 0;
  uint32_t play_ = NoPlay;
  bool noticeRequested_ = false;
};

}  // namespace washi
