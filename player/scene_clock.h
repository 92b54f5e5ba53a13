#pragma once

// The scene's time: the system's milliseconds less every stretch during
// which the scene was held (the reader looking back, the help card open).
// While held it stands still; once released it goes on from where it stood,
// so a timed page gets exactly the time it would have had.

#include <cstdint>

namespace washi {

class SceneClock {
 public:
  // `now` is the system's millisecond count, wrapping.
  uint32_t Now(uint32_t now) const { return (holds_ > 0 ? heldAt_ : now) - held_; }
  // Holds may nest; the clock runs again when the last is released.
  void Hold(uint32_t now) {
    if (holds_++ == 0) heldAt_ = now;
  }
  void Release(uint32_t now) {
    if (holds_ == 0) return;
    if (--holds_ == 0) held_ += now - heldAt_;
  }
  bool Held() const { return holds_ > 0; }

 private:
  uint32_t held_ = 0;  // all the time held so far
  uint32_t heldAt_ = 0;
  int32_t holds_ = 0;
};

}  // namespace washi
