/*
 * Writes window-manager hints onto an X window: a property holding one atom, the owning process
 * id, and client messages sent to the root window. Each call interns its atom names on the given
 * display. Xlib buffers these requests, so they reach the server only when the display's output
 * queue is flushed.
 */
#include "backends/x11/x11_properties.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <cstring>

namespace washi {

void SetAtomProperty(Display* display, Window window, const char* property, const char* value) {
  const Atom atom = XInternAtom(display, value, False);
  XChangeProperty(display, window, XInternAtom(display, property, False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&atom), 1);
}

void SetOwnerProcess(Display* display, Window window) {
  // Xlib takes format-32 data as an array of long, so the pid is widened to long before its
  // address is passed.
  const long pid = ::getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
}

void SendToWindowManager(Display* display, Window window, Atom type, const std::array<long, 4>& items) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  // All four items are copied; the rest of the event was zeroed by the memset above.
  for (size_t i = 0; i < items.size(); ++i) event.xclient.data.l[i] = items[i];
  // Goes to the root window with both substructure masks, where a window manager listens for such
  // requests; the target window travels in the event's window field.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
}

}  // namespace washi
