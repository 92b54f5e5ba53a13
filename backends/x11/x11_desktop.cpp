#include "backends/x11/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "backends/x11/window_image.h"
#include "backends/x11/x11_error_trap.h"
#include "backends/x11/x11_properties.h"
#include "player/pixel_rows.h"

namespace washi {

namespace {

// A window property as the X server hands it back, read within an error
// trap (the window may have just gone away); Xlib's copy is freed with it.
struct PropertyReply {
  PropertyReply(Display* display, Window window, Atom property, long length, Atom wanted) {
    unsigned long remaining = 0;
    ErrorTrap trap(display);
    const int status = XGetWindowProperty(display, window, property, 0, length, False, wanted, &type, &format,
                                          &count, &remaining, &data);
    present = status == Success && !trap.Failed() && type != None;
  }
  ~PropertyReply() {
    if (data != nullptr) XFree(data);
  }
  PropertyReply(const PropertyReply&) = delete;
  PropertyReply& operator=(const PropertyReply&) = delete;

  bool present = false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned char* data = nullptr;
};

// The 32-bit items of a window property of `type`; empty when it is absent.
std::vector<unsigned long> ReadProperty(Display* display, Window window, Atom property, Atom type) {
  const PropertyReply reply(display, window, property, 1 << 16, type);
  if (!reply.present || reply.type != type || reply.format != 32 || reply.data == nullptr) return {};
  // Xlib hands 32-bit items back as longs.
  const auto* values = reinterpret_cast<const unsigned long*>(reply.data);
  return {values, values + reply.count};
}

bool HasProperty(Display* display, Window window, Atom property) {
  return PropertyReply(display, window, property, 0, AnyPropertyType).present;
}

// The significant 8 bits of a pixel's component under `mask`.
uint8_t Component(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  int bits = 0;
  while (((mask >> (shift + bits)) & 1) != 0) ++bits;
  const unsigned long value = (pixel & mask) >> shift;
  if (bits >= 8) return static_cast<uint8_t>(value >> (bits - 8));
  return static_cast<uint8_t>(value * 255 / ((1ul << bits) - 1));
}

// Requests on windows that have just gone away (another program's) fail
// asynchronously. Xlib's default answer to that ends the program; the
// player ignores them.
int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

void IgnoreXErrors() {
  XSetErrorHandler(&IgnoreError);
}

X11Desktop::X11Desktop(Display* display, Window window)
    : display_(display),
      window_(window),
      root_(DefaultRootWindow(display)),
      netActiveWindow_(XInternAtom(display, "_NET_ACTIVE_WINDOW", False)),
      netClientListStacking_(XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False)),
      netSupportingWmCheck_(XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False)),
      wmState_(XInternAtom(display, "WM_STATE", False)),
      netWmState_(XInternAtom(display, "_NET_WM_STATE", False)),
      netWmStateFullScreen_(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False)),
      escape_(XKeysymToKeycode(display, XK_Escape)) {
  IgnoreXErrors();
}

X11Desktop::~X11Desktop() = default;

std::string X11Desktop::ResourceDatabase() const {
  const char* resources = XResourceManagerString(display_);
  return resources != nullptr ? resources : "";
}

TranslucencySupport ProbeTranslucency(Display* display) {
  TranslucencySupport support;
  const int screen = DefaultScreen(display);
  const std::string selection = "_NET_WM_CM_S" + std::to_string(screen);
  support.CompositorRunning =
      XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None;
  XVisualInfo wanted{};
  if (XMatchVisualInfo(display, screen, 32, TrueColor, &wanted) != 0 && wanted.red_mask == 0xFF0000 &&
      wanted.green_mask == 0xFF00 && wanted.blue_mask == 0xFF)
    support.ArgbVisual = wanted.visualid;
  return support;
}

ScreenPoint X11Desktop::WindowOrigin() {
  int x = 0;
  int y = 0;
  Window child = None;
  ErrorTrap trap(display_);
  XTranslateCoordinates(display_, window_, root_, 0, 0, &x, &y, &child);
  return {x, y};
}

void X11Desktop::SetBackground(std::optional<unsigned long> pixel) {
  if (pixel) {
    XSetWindowBackground(display_, window_, *pixel);
  } else {
    XSetWindowBackgroundPixmap(display_, window_, None);
  }
}

void X11Desktop::SetShape(const WindowRegion* region) {
  int eventBase = 0;
  int errorBase = 0;
  if (!XShapeQueryExtension(display_, &eventBase, &errorBase)) return;
  if (region == nullptr) {
    XShapeCombineMask(display_, window_, ShapeBounding, 0, 0, None, ShapeSet);
  } else {
    std::vector<XRectangle> rectangles;
    rectangles.reserve(region->size());
    for (const RegionRect& rect : *region) {
      rectangles.push_back({static_cast<short>(rect.Left), static_cast<short>(rect.Top),
                            static_cast<unsigned short>(rect.Right - rect.Left),
                            static_cast<unsigned short>(rect.Bottom - rect.Top)});
    }
    XShapeCombineRectangles(display_, window_, ShapeBounding, 0, 0, rectangles.data(),
                            static_cast<int>(rectangles.size()), ShapeSet, YXBanded);
  }
  XFlush(display_);
}

ScreenPoint X11Desktop::PointerPosition() {
  Window root = None;
  Window child = None;
  int rootX = 0;
  int rootY = 0;
  int windowX = 0;
  int windowY = 0;
  unsigned int mask = 0;
  XQueryPointer(display_, root_, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask);
  return {rootX, rootY};
}

bool X11Desktop::EscapeDown() {
  char keys[32] = {};
  XQueryKeymap(display_, keys);
  return escape_ != 0 && (keys[escape_ / 8] & (1 << (escape_ % 8))) != 0;
}

bool X11Desktop::HasWindowManager() {
  const std::vector<unsigned long> check = ReadProperty(display_, root_, netSupportingWmCheck_, XA_WINDOW);
  if (check.empty() || check[0] == None) return false;
  // A window manager that has gone away may leave its check window id behind.
  XWindowAttributes attributes;
  ErrorTrap trap(display_);
  const bool alive = XGetWindowAttributes(display_, check[0], &attributes) != 0 && !trap.Failed();
  if (alive && following_ && managerCheck_ != check[0]) {
    // Its end is reported as an event, so the active window known meanwhile
    // is not trusted past it.
    XSelectInput(display_, check[0], attributes.your_event_mask | StructureNotifyMask);
    managerCheck_ = check[0];
  }
  return alive;
}

Window X11Desktop::ActiveWindow() {
  if (following_ && activeKnown_) return active_;
  active_ = None;
  if (HasWindowManager() && HasProperty(display_, root_, netActiveWindow_)) {
    const std::vector<unsigned long> active = ReadProperty(display_, root_, netActiveWindow_, XA_WINDOW);
    if (!active.empty()) active_ = active[0];
  } else {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    active_ = focus == PointerRoot ? None : focus;
  }
  activeKnown_ = true;
  return active_;
}

void X11Desktop::FollowActiveWindow() {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, root_, &attributes)) return;
  // Event masks are per client: add to what this connection already asks of
  // the root window.
  XSelectInput(display_, root_, attributes.your_event_mask | PropertyChangeMask);
  XFlush(display_);
  following_ = true;
  activeKnown_ = false;
}

bool X11Desktop::FullScreen() {
  if (!fullScreenKnown_) {
    const std::vector<unsigned long> states = ReadProperty(display_, window_, netWmState_, XA_ATOM);
    fullScreen_ = std::find(states.begin(), states.end(), netWmStateFullScreen_) != states.end();
    fullScreenKnown_ = true;
  }
  return fullScreen_;
}

void X11Desktop::TakeEvent(const XEvent& event) {
  if (event.type == PropertyNotify && event.xproperty.window == window_ &&
      event.xproperty.atom == netWmState_) {
    fullScreenKnown_ = false;
  } else if (event.type == PropertyNotify && event.xproperty.window == root_) {
    if (event.xproperty.atom == netActiveWindow_ || event.xproperty.atom == netSupportingWmCheck_)
      activeKnown_ = false;
  } else if (event.type == DestroyNotify && managerCheck_ != None &&
             event.xdestroywindow.window == managerCheck_) {
    // The window manager has gone, leaving its properties behind.
    activeKnown_ = false;
    managerCheck_ = None;
  } else if (event.type == FocusIn || event.type == FocusOut) {
    activeKnown_ = false;
  }
}

Window X11Desktop::ClientOf(Window frame) {
  // Breadth first: the client is the nearest descendant carrying WM_STATE.
  std::vector<Window> queue{frame};
  for (size_t i = 0; i < queue.size() && i < 64; ++i) {
    if (HasProperty(display_, queue[i], wmState_)) return queue[i];
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    ErrorTrap trap(display_);
    if (XQueryTree(display_, queue[i], &root, &parent, &children, &count) && !trap.Failed() &&
        children != nullptr)
      queue.insert(queue.end(), children, children + count);
    if (children != nullptr) XFree(children);
  }
  return frame;
}

Window X11Desktop::TopLevelOf(Window window) {
  for (int depth = 0; depth < 64; ++depth) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    ErrorTrap trap(display_);
    const bool ok = XQueryTree(display_, window, &root, &parent, &children, &count) && !trap.Failed();
    if (children != nullptr) XFree(children);
    if (!ok || parent == None || parent == root) return window;
    window = parent;
  }
  return window;
}

std::vector<Window> X11Desktop::StackedClients() {
  std::vector<Window> clients;
  if (HasWindowManager()) {
    for (unsigned long id : ReadProperty(display_, root_, netClientListStacking_, XA_WINDOW))
      clients.push_back(static_cast<Window>(id));
    if (!clients.empty()) return clients;
  }
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display_, root_, &root, &parent, &children, &count) && children != nullptr) {
    for (unsigned int i = 0; i < count; ++i) clients.push_back(ClientOf(children[i]));
  }
  if (children != nullptr) XFree(children);
  return clients;
}

std::optional<WindowHandle> X11Desktop::WindowBeneath(ScreenPoint point) {
  const std::vector<Window> clients = StackedClients();
  const auto own = std::find(clients.begin(), clients.end(), window_);
  // Downward from the window directly below ours (from the top when ours is
  // not listed yet).
  auto index = static_cast<std::ptrdiff_t>(own == clients.end() ? clients.size() : own - clients.begin());
  while (--index >= 0) {
    const Window client = clients[static_cast<size_t>(index)];
    if (client == window_) continue;
    XWindowAttributes clientAttributes;
    {
      ErrorTrap trap(display_);
      if (!XGetWindowAttributes(display_, client, &clientAttributes) || trap.Failed()) continue;
    }
    if (clientAttributes.map_state != IsViewable) continue;
    // The window's rectangle on screen takes in its frame.
    const Window frame = TopLevelOf(client);
    XWindowAttributes frameAttributes;
    {
      ErrorTrap trap(display_);
      if (!XGetWindowAttributes(display_, frame, &frameAttributes) || trap.Failed()) continue;
    }
    const int border = frameAttributes.border_width;
    const int left = frameAttributes.x;
    const int top = frameAttributes.y;
    const int right = left + frameAttributes.width + 2 * border;
    const int bottom = top + frameAttributes.height + 2 * border;
    if (point.X >= left && point.X < right && point.Y >= top && point.Y < bottom) {
      return static_cast<WindowHandle>(client);
    }
  }
  return std::nullopt;
}

void X11Desktop::Activate(WindowHandle handle) {
  const auto window = static_cast<Window>(handle);
  if (HasWindowManager()) {
    // On behalf of the user, as a pager does.
    SendToWindowManager(display_, window, netActiveWindow_, {2, CurrentTime, static_cast<long>(window_), 0});
  } else {
    ErrorTrap trap(display_);
    XRaiseWindow(display_, window);
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  }
  XFlush(display_);
}

void X11Desktop::Capture(ScreenPoint topLeft, int32_t width, int32_t height, uint8_t* row0,
                         std::ptrdiff_t strideBytes) {
  const auto clear = [&] {
    for (int32_t y = 0; y < height; ++y)
      std::memset(row0 + y * strideBytes, 0, static_cast<size_t>(width) * 3);
  };
  clear();

  XWindowAttributes rootAttributes;
  if (!XGetWindowAttributes(display_, root_, &rootAttributes)) return;
  const int32_t left = std::max(topLeft.X, 0);
  const int32_t top = std::max(topLeft.Y, 0);
  const int32_t right = std::min(topLeft.X + width, rootAttributes.width);
  const int32_t bottom = std::min(topLeft.Y + height, rootAttributes.height);
  if (left >= right || top >= bottom) return;

  // A band of rows at a time: the whole window's pixels at once would be a
  // megabyte, held twice (the reply and Xlib's copy of it), only to be
  // copied out and freed, and the player's peak memory with it.
  constexpr int32_t SocketBandRows = 32;
  // The bands come through shared memory where the display allows it, in
  // larger bands (a round trip each); the image is kept for the next
  // capture, which is most often as wide.
  constexpr int32_t SharedBandRows = 128;
  if (!bandImage_ || bandImage_->Width() != right - left) {
    const int screen = DefaultScreen(display_);
    bandImage_ = std::make_unique<WindowImage>(display_, DefaultVisual(display_, screen),
                                               DefaultDepth(display_, screen), right - left, SharedBandRows,
                                               WindowImage::Memory::SharedOnly);
  }
  const bool shared = bandImage_->Valid();
  const int32_t bandRows = shared ? SharedBandRows : SocketBandRows;
  // One trap for all the bands: a band that fails comes back as no image,
  // and a trap per band cost three more round trips each.
  ErrorTrap trap(display_);
  for (int32_t bandTop = top; bandTop < bottom; bandTop += bandRows) {
    const int32_t bandBottom = std::min(bandTop + bandRows, bottom);
    XImage* copied = nullptr;
    const XImage* image = nullptr;
    if (shared) {
      image = bandImage_->ReadShared(root_, left, bandTop, bandBottom - bandTop);
    } else {
      image = copied = XGetImage(display_, root_, left, bandTop, static_cast<unsigned>(right - left),
                                 static_cast<unsigned>(bandBottom - bandTop), AllPlanes, ZPixmap);
    }
    if (image == nullptr) {
      // All or nothing, as a single request would be.
      clear();
      return;
    }

    const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                       image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int32_t y = bandTop; y < bandBottom; ++y) {
      uint8_t* out = row0 + (y - topLeft.Y) * strideBytes + static_cast<size_t>(left - topLeft.X) * 3;
      if (plain) {
        PackBgrxToBgr(reinterpret_cast<const uint8_t*>(image->data + (y - bandTop) * image->bytes_per_line),
                      out, right - left);
      } else {
        for (int32_t x = left; x < right; ++x, out += 3) {
          const unsigned long pixel = XGetPixel(const_cast<XImage*>(image), x - left, y - bandTop);
          out[0] = Component(pixel, image->blue_mask);
          out[1] = Component(pixel, image->green_mask);
          out[2] = Component(pixel, image->red_mask);
        }
      }
    }
    if (copied != nullptr) XDestroyImage(copied);
  }
}

}  // namespace washi
