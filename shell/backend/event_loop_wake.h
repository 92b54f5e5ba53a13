#pragma once

// The desktop loop sleeps in poll() on the X connection. What another thread
// queues for it (a track's end, from the audio thread) would lie there
// unseen until the sleep ends, which on a settled page is seconds away: that
// thread wakes the loop here as well.

namespace washi {

// Turns readable once WakeEventLoop has been called, until
// ClearEventLoopWake; -1 when the system gave none, and the loop must then
// wait by other means.
int EventLoopWakeDescriptor();
// Any thread.
void WakeEventLoop();
// The loop's thread, once it has woken.
void ClearEventLoopWake();

}  // namespace washi
