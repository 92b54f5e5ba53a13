/*
 * Each Play gets a new number, and Deliver moves to AtEnd only for the current number, so a
 * superseded play's end notice changes nothing.
 */
#include "player/media_play_state.h"

#include <algorithm>

namespace washi {

bool MediaPlayState::TakeNoticeRequest() {
  const bool requested = noticeRequested_;
  noticeRequested_ = false;
  return requested;
}

void MediaPlayState::Close() {
  state_ = State::Closed;
  lengthMs_ = 0;
}

void MediaPlayState::Open(int64_t lengthMs) {
  state_ = State::Stopped;
  lengthMs_ = lengthMs;
}

uint32_t MediaPlayState::Play() {
  TakeNoticeRequest();
  if (state_ == State::Closed || state_ == State::Playing) return NoPlay;
  // When the counter wraps round onto NoPlay it steps once more, to 1.
  if (++play_ == NoPlay) ++play_;
  state_ = State::Playing;
  return play_;
}

void MediaPlayState::Deliver(uint32_t play) {
  if (play != NoPlay && state_ == State::Playing && play == play_) state_ = State::AtEnd;
}

int64_t MediaPlayState::Position(int64_t elapsedMs) const {
  switch (state_) {
    case State::Closed:
    case State::Stopped:
      return 0;
    case State::AtEnd:
      return lengthMs_;
    case State::Playing:
      break;
  }
  // While playing, elapsed time is clamped to 0 through length - 1, so only Deliver reports the
  // full length.
  return std::max<int64_t>(0, std::min(elapsedMs, lengthMs_ - 1));
}

}  // namespace washi
