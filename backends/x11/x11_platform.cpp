#include "backends/x11/x11_platform.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "player/desktop.h"
#include "backends/x11/x11_keys.h"
#include "backends/x11/x11_properties.h"
#include "player/pixel_rows.h"
#include "player/window_geometry.h"
#include "player/window_scale.h"

namespace washi {

namespace {

// A move that the window manager reports within this time after one of our
// own is taken as the echo of ours, not as a move of its own.
constexpr uint32_t MoveEchoMs = 500;

std::string DisplayName() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr ? display : "";
}

bool Intersect(const RegionRect& a, const RegionRect& b, RegionRect& out) {
  out = {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
         std::min(a.Bottom, b.Bottom)};
  return out.Left < out.Right && out.Top < out.Bottom;
}

// Set by a request to end from outside (Ctrl+C in the terminal, the session
// ending); the loop hears of it as of the close button.
volatile std::sig_atomic_t endAsked = 0;
// The descriptor that wakes the loop of the platform whose window is open; a
// signal handler can reach nothing but a static.
volatile std::sig_atomic_t signalWakeDescriptor = -1;

void AskToEnd(int) {
  endAsked = 1;
  const int descriptor = signalWakeDescriptor;
  if (descriptor < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(descriptor, &one, sizeof one);
}

// Only where the signal would end the program outright: one ignored by
// whoever started the player stays ignored.
void EndOnSignals(bool on) {
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0) continue;
    struct sigaction wanted {};
    sigemptyset(&wanted.sa_mask);
    if (on && current.sa_handler == SIG_DFL) {
      wanted.sa_handler = &AskToEnd;
    } else if (!on && current.sa_handler == &AskToEnd) {
      wanted.sa_handler = SIG_DFL;
    } else {
      continue;
    }
    ::sigaction(signal, &wanted, nullptr);
  }
}

}  // namespace

X11Platform::X11Platform(ShadowPath shadow)
    : started_(std::chrono::steady_clock::now()), position_(StartPosition) {
  if (DisplayName().empty()) {
    throw DisplayError("cannot open the paper window: there is no X display (DISPLAY is not set)");
  }
  IgnoreXErrors();
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) {
    throw DisplayError("cannot open the X display DISPLAY=" + DisplayName() +
                       ": no X server answers there, or it does not let this user in");
  }
  const int screen = DefaultScreen(display_);
  const Window root = RootWindow(display_, screen);
  visual_ = DefaultVisual(display_, screen);
  depth_ = DefaultDepth(display_, screen);
  if (shadow != ShadowPath::Capture) {
    const TranslucencySupport support = ProbeTranslucency(display_);
    if (shadow == ShadowPath::Live && support.ArgbVisual == 0) {
      XCloseDisplay(display_);
      throw DisplayError("cannot show a live shadow on DISPLAY=" + DisplayName() +
                         ": the display has no 32-bit visual for a window with an alpha channel");
    }
    if (support.ArgbVisual != 0 && (shadow == ShadowPath::Live || support.CompositorRunning)) {
      XVisualInfo wanted{};
      wanted.visualid = support.ArgbVisual;
      int count = 0;
      if (XVisualInfo* found = XGetVisualInfo(display_, VisualIDMask, &wanted, &count)) {
        visual_ = found->visual;
        depth_ = found->depth;
        alphaChannel_ = true;
        XFree(found);
      }
    }
  }

  XSetWindowAttributes attributes{};
  unsigned long valueMask = CWBackPixmap | CWBorderPixel | CWEventMask;
  attributes.background_pixmap = None;
  attributes.border_pixel = 0;
  attributes.event_mask = ExposureMask | StructureNotifyMask | PropertyChangeMask | FocusChangeMask |
                          EnterWindowMask | LeaveWindowMask | PointerMotionMask | ButtonPressMask |
                          ButtonReleaseMask | KeyPressMask | KeyReleaseMask;
  if (alphaChannel_) {
    // A visual other than the root's needs a colour map of its own.
    colormap_ = XCreateColormap(display_, root, visual_, AllocNone);
    attributes.colormap = colormap_;
    valueMask |= CWColormap;
  }
  window_ = XCreateWindow(display_, root, StartPosition.X, StartPosition.Y, WindowWidth, WindowHeight, 0,
                          depth_, InputOutput, visual_, valueMask, &attributes);
  if (window_ == None) {
    XCloseDisplay(display_);
    throw DisplayError("cannot open the paper window on DISPLAY=" + DisplayName());
  }

  // What the window manager reads: a title, the program, the close button's
  // message, no frame, the keyboard wanted, a size of its own at a place of
  // its own.
  XTextProperty name{};
  char title[] = "washi";
  char* titles[] = {title};
  XStringListToTextProperty(titles, 1, &name);
  XWMHints* wmHints = XAllocWMHints();
  XClassHint* classHint = XAllocClassHint();
  wmHints->flags = InputHint | StateHint;
  wmHints->input = True;
  wmHints->initial_state = NormalState;
  classHint->res_name = title;
  classHint->res_class = title;
  XSetWMProperties(display_, window_, &name, &name, nullptr, 0, nullptr, wmHints, classHint);
  XFree(name.value);
  XFree(wmHints);
  XFree(classHint);
  SetSizeHints(false);
  wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
  wmDeleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display_, window_, &wmDeleteWindow_, 1);
  // Motif's hints are the ones every window manager reads for "no frame".
  const long noDecorations[5] = {2 /* decorations given */, 0, 0 /* none */, 0, 0};
  const Atom motifHints = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display_, window_, motifHints, motifHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(noDecorations), 5);
  SetAtomProperty(display_, window_, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL");
  SetOwnerProcess(display_, window_);
  // Held keys repeat as presses alone, not as release and press again.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(display_, True, &detectable);

  gc_ = XCreateGC(display_, window_, 0, nullptr);
  desktop_ = std::make_unique<X11Desktop>(display_, window_);
  // The active window and the window manager are followed through the root
  // window's property changes rather than asked for on every shadow tick.
  desktop_->FollowActiveWindow();
  MakeImage(WindowWidth, WindowHeight);
  if (!image_->Valid()) {
    XCloseDisplay(display_);
    throw DisplayError("cannot open the paper window on DISPLAY=" + DisplayName() +
                       ": no memory for its pixels");
  }
  // The form's colour shows wherever nothing has been painted yet.
  FillImage(255, 255, 255);
  boxes_ = std::make_unique<MessageWindows>(display_);
  signalWakeDescriptor = wake_.Descriptor();
  EndOnSignals(true);
}

X11Platform::~X11Platform() {
  EndOnSignals(false);
  signalWakeDescriptor = -1;
  boxes_.reset();
  for (Cursor cursor : installed_)
    if (cursor != None) XFreeCursor(display_, cursor);
  if (arrow_ != None) XFreeCursor(display_, arrow_);
  image_.reset();
  desktop_.reset();
  XFreeGC(display_, gc_);
  XDestroyWindow(display_, window_);
  if (colormap_ != None) XFreeColormap(display_, colormap_);
  XCloseDisplay(display_);
}

void X11Platform::MakeImage(int32_t width, int32_t height) {
  image_.reset();
  image_ = std::make_unique<WindowImage>(display_, visual_, depth_, width, height);
  unsentWhole_ = false;
  unsentCount_ = 0;
}

void X11Platform::SetSizeHints(bool free) {
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  hints->flags = USPosition | PPosition;
  hints->x = position_.X;
  hints->y = position_.Y;
  if (!free) {
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = hints->max_width = size_.Width;
    hints->min_height = hints->max_height = size_.Height;
  }
  XSetWMNormalHints(display_, window_, hints);
  XFree(hints);
  sizeHintsFree_ = free;
}

uint32_t X11Platform::Milliseconds() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_)
          .count());
}

void X11Platform::SetWindowPosition(ScreenPoint topLeft) {
  SendDrawnPixels();
  position_ = topLeft;
  movedByUs_ = true;
  lastMoveTick_ = Milliseconds();
  XMoveWindow(display_, window_, topLeft.X, topLeft.Y);
  XFlush(display_);
}

void X11Platform::SetWindowSize(int32_t width, int32_t height) {
  SendDrawnPixels();
  if (size_ == PixelSize{width, height}) {
    // Back from full screen at the size the window manager restored.
    if (sizeHintsFree_) SetSizeHints(false);
    return;
  }
  size_ = {width, height};
  SetSizeHints(false);
  XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(display_);
  MakeImage(width, height);
  FillImage(0, 0, 0);
  paintPending_ = true;
}

void X11Platform::SetWindowShape(const WindowRegion* region, bool redraw) {
  // Pixels drawn before a shape change are drawn under the old shape.
  SendDrawnPixels();
  desktop_->SetShape(region);
  if (redraw) paintPending_ = true;
}

void X11Platform::ShowWindow() {
  SendDrawnPixels();
  if (!pixelsSent_) {
    // The first frame goes out once the window is mapped, a turn or so
    // later: until then the X server shows the form's colour on its own,
    // not whatever lay beneath.
    unsigned long white = image_->PixelOf(255, 255, 255);
    if (alphaChannel_) white |= 0xFF000000ul;
    desktop_->SetBackground(white);
  }
  XMapRaised(display_, window_);
  XFlush(display_);
  // The window manager gives it the keyboard once it has it on the screen.
  activateOnMap_ = true;
}

void X11Platform::SetCaption(const std::string& caption) {
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  const bool ascii = std::all_of(caption.begin(), caption.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // Older readers of WM_NAME take Latin-1 only; a title beyond ASCII goes
  // there as UTF-8, which the newer ones read as such.
  XChangeProperty(display_, window_, XA_WM_NAME, ascii ? XA_STRING : utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(caption.data()), static_cast<int>(caption.size()));
  XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(caption.data()), static_cast<int>(caption.size()));
  XFlush(display_);
}

bool X11Platform::CopyToImage(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                              std::ptrdiff_t strideBytes, RegionRect& shown) {
  if (!(layout_ == PixelLayout{}) || alphaChannel_)
    return CopyScaledToImage(x, y, width, height, row0, strideBytes, shown);
  if (!Intersect({x, y, x + width, y + height}, {0, 0, image_->Width(), image_->Height()}, shown))
    return false;
  const int32_t columns = shown.Right - shown.Left;
  for (int32_t row = shown.Top; row < shown.Bottom; ++row) {
    const uint8_t* in = row0 + (row - y) * strideBytes + static_cast<size_t>(shown.Left - x) * 3;
    if (image_->Plain()) {
      ExpandBgrToBgrx(in, image_->Row(row) + static_cast<size_t>(shown.Left) * 4, columns);
    } else {
      for (int32_t column = shown.Left; column < shown.Right; ++column, in += 3)
        image_->SetPixel(column, row, image_->PixelOf(in[2], in[1], in[0]));
    }
  }
  return true;
}

bool X11Platform::CopyScaledToImage(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                                    std::ptrdiff_t strideBytes, RegionRect& shown) {
  const int32_t scale = layout_.Scale;
  const int32_t left = layout_.Origin.X + x * scale;
  const int32_t top = layout_.Origin.Y + y * scale;
  if (!Intersect({left, top, left + width * scale, top + height * scale},
                 {0, 0, image_->Width(), image_->Height()}, shown))
    return false;
  const bool plain = image_->Plain();
  // The top byte of a 32-bit visual's pixel is its alpha.
  const bool alpha = alphaChannel_ && plain;
  const size_t rowBytes = static_cast<size_t>(shown.Right - shown.Left) * 4;
  int32_t lastSourceRow = -1;
  for (int32_t row = shown.Top; row < shown.Bottom; ++row) {
    const int32_t sourceRow = (row - top) / scale;
    // The rows of one square are alike: the first is made, the rest copied.
    if (plain && sourceRow == lastSourceRow) {
      std::memcpy(image_->Row(row) + static_cast<size_t>(shown.Left) * 4,
                  image_->Row(row - 1) + static_cast<size_t>(shown.Left) * 4, rowBytes);
      continue;
    }
    lastSourceRow = sourceRow;
    const uint8_t* source = row0 + static_cast<std::ptrdiff_t>(sourceRow) * strideBytes;
    const uint8_t* opacityRow =
        alpha && opacity_ != nullptr && y + sourceRow >= 0 && y + sourceRow < WindowHeight
            ? opacity_ + static_cast<size_t>(y + sourceRow) * WindowWidth
            : nullptr;
    auto* out = reinterpret_cast<uint32_t*>(image_->Row(row)) + shown.Left;
    for (int32_t column = shown.Left; column < shown.Right; ++column, ++out) {
      const int32_t sourceColumn = (column - left) / scale;
      const uint8_t* in = source + static_cast<std::ptrdiff_t>(sourceColumn) * 3;
      if (alpha) {
        const int32_t formColumn = x + sourceColumn;
        const uint32_t opacity = opacityRow != nullptr && formColumn >= 0 && formColumn < WindowWidth
                                     ? opacityRow[formColumn]
                                     : 255;
        // The compositor takes colours multiplied by their alpha.
        const auto times = [opacity](uint8_t value) { return static_cast<uint32_t>(value) * opacity / 255; };
        *out = opacity << 24 | times(in[2]) << 16 | times(in[1]) << 8 | times(in[0]);
      } else if (plain) {
        *out = static_cast<uint32_t>(in[0] | in[1] << 8 | in[2] << 16);
      } else {
        image_->SetPixel(column, row, image_->PixelOf(in[2], in[1], in[0]));
      }
    }
  }
  return true;
}

void X11Platform::FillImage(uint8_t red, uint8_t green, uint8_t blue) {
  unsigned long colour = image_->PixelOf(red, green, blue);
  // Opaque on a window with an alpha channel.
  if (alphaChannel_) colour |= 0xFF000000ul;
  image_->Fill(colour);
}

void X11Platform::DrawPixels(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                             std::ptrdiff_t strideBytes) {
  const RegionRect whole{0, 0, width, height};
  DrawPixelRects(x, y, row0, strideBytes, &whole, 1);
}

void X11Platform::DrawPixelRects(int32_t x, int32_t y, const uint8_t* row0, std::ptrdiff_t strideBytes,
                                 const RegionRect* rects, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const RegionRect& r = rects[i];
    RegionRect shown;
    if (CopyToImage(x + r.Left, y + r.Top, r.Right - r.Left, r.Bottom - r.Top,
                    row0 + r.Top * strideBytes + static_cast<std::ptrdiff_t>(r.Left) * 3, strideBytes, shown))
      MarkUnsent(shown);
  }
}

void X11Platform::MarkUnsent(const RegionRect& rect) {
  if (unsentWhole_) return;
  if (unsentCount_ == UnsentSlots) {
    // More pieces than a turn draws: all of it is cheaper than the count.
    unsentWhole_ = true;
    unsentCount_ = 0;
    return;
  }
  unsent_[unsentCount_++] = rect;
}

void X11Platform::ShowImage() {
  unsentWhole_ = true;
  unsentCount_ = 0;
}

void X11Platform::SendDrawnPixels() {
  // A window not on the screen keeps nothing drawn on it: what waits goes
  // out when it is mapped, and its exposure asks for all of it anyway.
  if (!mapped_) return;
  if (unsentWhole_ || unsentCount_ > 0) {
    if (unsentWhole_) {
      image_->SendAll(window_, gc_);
    } else {
      image_->Send(window_, gc_, unsent_, unsentCount_);
    }
    if (!pixelsSent_) desktop_->SetBackground(std::nullopt);
    pixelsSent_ = true;
  }
  unsentWhole_ = false;
  unsentCount_ = 0;
}

ScreenPoint X11Platform::CurrentPointer() {
  // X reports every move over the window as an event, so there the last
  // position holds until one comes. Elsewhere (another window, the desktop,
  // a hole in the shape) moves go unreported, and while a button is held the
  // window follows a drag: then X is asked.
  if (!pointerKnown_ || buttonsHeld_ > 0 || !pointerInside_) {
    pointer_ = desktop_->PointerPosition();
    pointerKnown_ = true;
  }
  return pointer_;
}

bool X11Platform::WindowIsActive() {
  return desktop_->ActiveWindow() == window_;
}

bool X11Platform::ThreadHasActiveWindow() {
  const Window active = desktop_->ActiveWindow();
  return active != None && (active == window_ || boxes_->Owns(active));
}

void X11Platform::InstallCursor(int32_t number, const CursorImage& image) {
  if (number < 0 || number >= CursorSlots) return;
  waitingImages_[number] = image;
  imageWaits_[number] = true;
  // The one shown now is made anew.
  if (currentCursor_ == number) currentCursor_ = -1;
}

void X11Platform::MakeCursor(int32_t number, const CursorImage& image) {
  // Bitmaps in X's own order: the leftmost pixel in a byte's lowest bit.
  constexpr int rowBytes = CursorImage::Size / 8;
  char source[CursorImage::Size * rowBytes] = {};
  char mask[CursorImage::Size * rowBytes] = {};
  for (int y = 0; y < CursorImage::Size; ++y)
    for (int x = 0; x < CursorImage::Size; ++x) {
      const uint8_t pixel = image.Pixels[y * CursorImage::Size + x];
      const auto bit = static_cast<char>(1 << (x % 8));
      if (pixel != CursorImage::Clear) mask[y * rowBytes + x / 8] |= bit;
      if (pixel == CursorImage::Black) source[y * rowBytes + x / 8] |= bit;
    }
  const Pixmap sourceBits =
      XCreateBitmapFromData(display_, window_, source, CursorImage::Size, CursorImage::Size);
  const Pixmap maskBits =
      XCreateBitmapFromData(display_, window_, mask, CursorImage::Size, CursorImage::Size);
  XColor black{};
  XColor white{};
  white.red = white.green = white.blue = 0xFFFF;
  black.flags = white.flags = DoRed | DoGreen | DoBlue;
  const Cursor cursor =
      XCreatePixmapCursor(display_, sourceBits, maskBits, &black, &white, static_cast<unsigned>(image.HotX),
                          static_cast<unsigned>(image.HotY));
  XFreePixmap(display_, sourceBits);
  XFreePixmap(display_, maskBits);
  if (cursor == None) return;
  if (installed_[number] != None) XFreeCursor(display_, installed_[number]);
  installed_[number] = cursor;
}

void X11Platform::SetCursor(int32_t number) {
  // Asked for on every turn: only a change reaches the X server.
  if (number == currentCursor_) return;
  currentCursor_ = number;
  // Until the pointer moves over the window it shows its parent's cursor,
  // which on a desktop is the arrow as well.
  if (!pointerHasMoved_) return;
  const bool known = number >= 0 && number < CursorSlots;
  if (known && imageWaits_[number]) {
    imageWaits_[number] = false;
    MakeCursor(number, waitingImages_[number]);
  }
  const bool installed = known && installed_[number] != None;
  if (!installed && arrow_ == None) arrow_ = XCreateFontCursor(display_, XC_left_ptr);
  const Cursor cursor = installed ? installed_[number] : arrow_;
  if (cursor != None) XDefineCursor(display_, window_, cursor);
}

int32_t X11Platform::OpenMessageBox(const std::string& text) {
  SendDrawnPixels();
  return boxes_->Open(window_, position_, size_, text);
}

void X11Platform::PumpEvents(WindowEvents& events) {
  // A player that runs behind its turns does not wait between them, and the
  // turn about to begin may be a long one (a sound device to open): what
  // the last one drew goes out first.
  SendDrawnPixels();
  if (paintPending_) {
    paintPending_ = false;
    ShowImage();
    events.Paint();
  }
  if (pumpHook_) pumpHook_();
  if (endAsked != 0) {
    endAsked = 0;
    events.CloseRequested();
  }
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    TakeEvent(event, events);
  }
  DeliverPointerMove(events);
}

void X11Platform::TakeEvent(XEvent& event, WindowEvents& events) {
  desktop_->TakeEvent(event);
  // Ctrl let go in a message box must not stay held for the form.
  if (event.type == KeyRelease && event.xkey.window != window_ && boxes_->Owns(event.xkey.window) &&
      KeyOf(event.xkey) == Key::Control)
    events.KeyUp(StrokeOf(event.xkey, false));
  if (boxes_->Handle(event)) return;
  if (event.xany.window != window_) return;
  switch (event.type) {
    case Expose:
      // The image keeps the last page: show it again, then let the form
      // paint its strips.
      if (event.xexpose.count == 0) {
        ShowImage();
        events.Paint();
      }
      break;
    case MapNotify:
      mapped_ = true;
      pointerKnown_ = false;
      if (activateOnMap_) {
        activateOnMap_ = false;
        // An application asking for itself.
        SendToWindowManager(display_, window_, XInternAtom(display_, "_NET_ACTIVE_WINDOW", False),
                            {1, CurrentTime, 0, 0});
        XFlush(display_);
      }
      break;
    case UnmapNotify:
      mapped_ = false;
      desktop_->ForgetActiveWindow();
      break;
    case ConfigureNotify: {
      const XConfigureEvent& configure = event.xconfigure;
      pointerKnown_ = false;
      if (configure.width != size_.Width || configure.height != size_.Height) {
        // Into full screen or out of it: an image of the new size, all of
        // it painted again.
        size_ = {configure.width, configure.height};
        MakeImage(size_.Width, size_.Height);
        FillImage(0, 0, 0);
        paintPending_ = true;
        position_ = desktop_->WindowOrigin();
        break;
      }
      // A move of the window manager's own (not the echo of ours) is where
      // the window now is. Its own notices give the screen position; the X
      // server's give the position in the window manager's frame.
      if (movedByUs_ && Milliseconds() - lastMoveTick_ < MoveEchoMs) break;
      const ScreenPoint reported =
          configure.send_event ? ScreenPoint{configure.x, configure.y} : desktop_->WindowOrigin();
      position_ = reported;
      break;
    }
    case EnterNotify:
      pointerInside_ = true;
      pointerKnown_ = false;
      break;
    case LeaveNotify:
      pointerInside_ = false;
      pointerKnown_ = false;
      break;
    case MotionNotify:
      pointer_ = {event.xmotion.x_root, event.xmotion.y_root};
      pointerKnown_ = true;
      if (!pointerHasMoved_) {
        pointerHasMoved_ = true;
        const int32_t wanted = currentCursor_;
        currentCursor_ = -1;
        SetCursor(wanted);
      }
      break;
    case FocusOut:
      // Keys let go elsewhere are not reported here.
      keysDown_.reset();
      break;
    case ClientMessage:
      if (event.xclient.message_type == wmProtocols_ &&
          static_cast<Atom>(event.xclient.data.l[0]) == wmDeleteWindow_)
        events.CloseRequested();
      break;
    case ButtonPress:
    case ButtonRelease:
      TakeButton(event.xbutton, events);
      break;
    case KeyPress: {
      const bool repeat = keysDown_[event.xkey.keycode & 0xFF];
      keysDown_[event.xkey.keycode & 0xFF] = true;
      events.KeyDown(StrokeOf(event.xkey, repeat));
      break;
    }
    case KeyRelease:
      keysDown_[event.xkey.keycode & 0xFF] = false;
      events.KeyUp(StrokeOf(event.xkey, false));
      break;
    default:
      break;
  }
}

void X11Platform::TakeButton(const XButtonEvent& press, WindowEvents& events) {
  if (press.button == Button4 || press.button == Button5) {
    // The wheel: a press for each notch, up away from the reader.
    if (press.type == ButtonPress) events.MouseWheel(press.button == Button4 ? 1 : -1);
    return;
  }
  MouseButton button;
  if (press.button == Button1) {
    button = MouseButton::Left;
  } else if (press.button == Button3) {
    button = MouseButton::Right;
  } else if (press.button == Button2) {
    button = MouseButton::Middle;
  } else {
    return;
  }
  // A move that happened before the press or release is handled first.
  pointerKnown_ = false;
  DeliverPointerMove(events);
  if (press.type == ButtonPress) {
    ++buttonsHeld_;
    const ScreenPoint at{position_.X + press.x, position_.Y + press.y};
    pressPoint_ = at;
    events.MouseDown(button, press.x, press.y);
    pressPoint_.reset();
    // A move since the press is delivered next.
    lastPointer_ = at;
  } else {
    buttonsHeld_ = buttonsHeld_ > 0 ? buttonsHeld_ - 1 : 0;
    // Where the release lies on the window as it stands now. The event's
    // own coordinates are relative to where the X server had the window
    // when the button went up: a player that lags behind a drag has moved
    // the window since (just above), and a release on the title strip would
    // read as one further down the page.
    events.MouseUp(button, lastPointer_.X - position_.X, lastPointer_.Y - position_.Y);
  }
}

void X11Platform::DeliverPointerMove(WindowEvents& events) {
  const ScreenPoint pointer = CurrentPointer();
  if (pointer == lastPointer_) return;
  lastPointer_ = pointer;
  const int32_t x = pointer.X - position_.X;
  const int32_t y = pointer.Y - position_.Y;
  // The form hears of moves over itself, and of every move while a button
  // pressed on it is held (the pointer is grabbed then).
  const bool over = x >= 0 && y >= 0 && x < size_.Width && y < size_.Height;
  if (over || buttonsHeld_ > 0) events.MouseMove(x, y);
}

void X11Platform::WaitForEvents(uint32_t timeoutMs) {
  SendDrawnPixels();
  if (paintPending_ || timeoutMs == 0) return;
  // Events Xlib holds already are not waited for; this also sends whatever
  // requests wait in its buffer.
  if (XPending(display_) > 0) return;
  const int wake = wake_.Descriptor();
  // Without a wake descriptor, a track's end is seen within a frame's time.
  const uint32_t limit = wake >= 0 ? timeoutMs : std::min<uint32_t>(timeoutMs, 16);
  pollfd ready[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake, POLLIN, 0}};
  if (::poll(ready, wake >= 0 ? 2 : 1, static_cast<int>(std::min<uint32_t>(limit, INT_MAX))) > 0 &&
      (ready[1].revents & POLLIN) != 0)
    wake_.Clear();
}

std::function<void()> X11Platform::WakeHook() {
  return [this] { wake_.Wake(); };
}

void X11Platform::SetPumpHook(std::function<void()> hook) {
  pumpHook_ = std::move(hook);
}

std::optional<int32_t> X11Platform::DesktopDotsPerInch() {
  return DotsPerInchFromResources(desktop_->ResourceDatabase());
}

bool X11Platform::SetPixelLayout(const PixelLayout& layout) {
  if (layout.Scale < 1) return false;
  layout_ = layout;
  // Whatever the new layout leaves undrawn (the frame around a full-screen
  // page) is black; the form paints the rest.
  FillImage(0, 0, 0);
  paintPending_ = true;
  return true;
}

bool X11Platform::SetWindowOpacity(const uint8_t* opacity) {
  if (!alphaChannel_) return opacity == nullptr;
  opacity_ = opacity;
  paintPending_ = true;
  return true;
}

bool X11Platform::SetFullScreen(bool on) {
  SendDrawnPixels();
  // The window's size is its own only outside full screen.
  if (on) SetSizeHints(true);
  // Added or removed, as an application asks.
  SendToWindowManager(
      display_, window_, XInternAtom(display_, "_NET_WM_STATE", False),
      {on ? 1 : 0, static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False)), 0, 1});
  XFlush(display_);
  return true;
}

std::optional<PixelSize> X11Platform::FullScreenSize() {
  // The window manager's word is the one that counts: it may take the
  // window out of full screen by itself (its own key, a window list).
  if (!desktop_->FullScreen()) return std::nullopt;
  return size_;
}

}  // namespace washi
