#pragma once

// The form window's dealings with the rest of the desktop, with Xlib and the
// XShape extension: the window's shape, the global pointer and Escape state,
// the active window, the stacking walk with activation of another window,
// and screen capture.

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "player/platform.h"

namespace washi {

// What a display offers for a window with an alpha channel: whether a
// compositing manager runs on the default screen (it owns
// _NET_WM_CM_S<screen>), and a 32-bit TrueColor visual (0 for none).
struct TranslucencySupport {
  bool CompositorRunning = false;
  VisualID ArgbVisual = 0;
};
TranslucencySupport ProbeTranslucency(Display* display);

// From now on an X request that fails (on a window that has just gone away)
// is ignored, on every connection of the program.
void IgnoreXErrors();

class WindowImage;

class X11Desktop {
 public:
  // `display` is the program's connection; `window` the form's X window.
  X11Desktop(Display* display, Window window);
  ~X11Desktop();
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  Window WindowId() const { return window_; }
  Display* Connection() const { return display_; }

  void SetShape(const WindowRegion* region);
  // The colour X fills the window with wherever it has not been drawn,
  // without waiting for the program; none leaves it as it was.
  void SetBackground(std::optional<unsigned long> pixel);
  // Where the window's top-left pixel lies on the screen now.
  ScreenPoint WindowOrigin();
  ScreenPoint PointerPosition();
  bool EscapeDown();
  // The window the window manager calls active (or, with no window
  // manager, the one with the keyboard); 0 for none. Asked of X once, then
  // known until an event says it may have changed.
  Window ActiveWindow();
  // Has X report changes of the root window's properties (the active window,
  // the window manager's presence) on the display's event queue, where the
  // caller passes them to TakeEvent.
  void FollowActiveWindow();
  void TakeEvent(const XEvent& event);
  // Whether the window manager has the form's window covering the screen
  // (its _NET_WM_STATE says so). Asked of X once, then known until the
  // property changes.
  bool FullScreen();
  // The focus moved among our own windows: ask X again.
  void ForgetActiveWindow() { activeKnown_ = false; }
  std::optional<WindowHandle> WindowBeneath(ScreenPoint point);
  void Activate(WindowHandle window);
  // The X resources the desktop set for programs (what xrdb loaded), as
  // text; empty when there are none.
  std::string ResourceDatabase() const;
  void Capture(ScreenPoint topLeft, int32_t width, int32_t height, uint8_t* row0, std::ptrdiff_t strideBytes);

 private:
  bool HasWindowManager();
  // Top-level client windows, bottom to top.
  std::vector<Window> StackedClients();
  Window ClientOf(Window frame);
  Window TopLevelOf(Window window);

  Display* display_;
  Window window_;
  Window root_;
  Atom netActiveWindow_;
  Atom netClientListStacking_;
  Atom netSupportingWmCheck_;
  Atom wmState_;
  Atom netWmState_;
  Atom netWmStateFullScreen_;
  KeyCode escape_;
  bool following_ = false;
  bool activeKnown_ = false;
  Window active_ = None;
  bool fullScreenKnown_ = false;
  bool fullScreen_ = false;
  Window managerCheck_ = None;              // the window manager's check window, watched for its end
  std::unique_ptr<WindowImage> bandImage_;  // shared memory for the capture, or none
};

}  // namespace washi
