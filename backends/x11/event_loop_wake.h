#pragma once

// The desktop loop sleeps in poll() on the X connection. What another thread
// queues for it (a track's end, from the audio thread) would lie there
// unseen until the sleep ends, which on a settled page is seconds away: that
// thread wakes the loop through this as well.

namespace washi {

class EventLoopWake {
 public:
  EventLoopWake();
  ~EventLoopWake();
  EventLoopWake(const EventLoopWake&) = delete;
  EventLoopWake& operator=(const EventLoopWake&) = delete;

  // Turns readable once Wake has been called, until Clear; -1 when the
  // system gave none, and the loop must then wait by other means.
  int Descriptor() const { return descriptor_; }
  // Any thread, and a signal handler too: it only writes to the descriptor.
  void Wake() const;
  // The loop's thread, once it has woken.
  void Clear() const;

 private:
  int descriptor_ = -1;
};

}  // namespace washi
