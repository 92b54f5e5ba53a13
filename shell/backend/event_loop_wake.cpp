#include "shell/backend/event_loop_wake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace washi {

int EventLoopWakeDescriptor() {
  static const int descriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return descriptor;
}

void WakeEventLoop() {
  const int descriptor = EventLoopWakeDescriptor();
  if (descriptor < 0) return;
  const uint64_t one = 1;
  // A counter at its limit is still readable: a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = ::write(descriptor, &one, sizeof one);
}

void ClearEventLoopWake() {
  const int descriptor = EventLoopWakeDescriptor();
  if (descriptor < 0) return;
  uint64_t count = 0;
  [[maybe_unused]] const ssize_t read = ::read(descriptor, &count, sizeof count);
}

}  // namespace washi
