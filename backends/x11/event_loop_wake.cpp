#include "backends/x11/event_loop_wake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace washi {

EventLoopWake::EventLoopWake() : descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

EventLoopWake::~EventLoopWake() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void EventLoopWake::Wake() const {
  if (descriptor_ < 0) return;
  const uint64_t one = 1;
  // A counter at its limit is still readable: a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = ::write(descriptor_, &one, sizeof one);
}

void EventLoopWake::Clear() const {
  if (descriptor_ < 0) return;
  uint64_t count = 0;
  [[maybe_unused]] const ssize_t read = ::read(descriptor_, &count, sizeof count);
}

}  // namespace washi
