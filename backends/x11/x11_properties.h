#pragma once

// What the program tells the window manager about its windows, and asks of
// it: properties of the kinds the window-manager conventions use, and the
// requests they send to the root window.

#include <X11/Xlib.h>

#include <array>

namespace washi {

// Sets `property` to the one atom named `value`.
void SetAtomProperty(Display* display, Window window, const char* property, const char* value);
// Names this process as the window's owner (_NET_WM_PID).
void SetOwnerProcess(Display* display, Window window);
// Sends a request about `window` to the window manager: a client message of
// `type` with up to four 32-bit items, as the conventions require.
void SendToWindowManager(Display* display, Window window, Atom type, const std::array<long, 4>& items);

}  // namespace washi
