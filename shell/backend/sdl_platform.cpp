#include "shell/backend/sdl_platform.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "shell/backend/event_loop_wake.h"
#include "shell/backend/sdl_media_player.h"
#include "shell/pixel_rows.h"
#include "shell/window_geometry.h"
#include "shell/window_scale.h"

namespace washi {

namespace {

// A move that the window manager reports within this time after one of our
// own is taken as the echo of ours, not as a move of its own.
constexpr uint32_t MoveEchoMs = 500;

// The keys the form knows, by what they type, whatever the layout.
Key KeyOf(const SDL_Keysym& keysym) {
  const SDL_Keycode code = keysym.sym;
  if (code >= SDLK_1 && code <= SDLK_9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDLK_1));
  if (code >= SDLK_KP_1 && code <= SDLK_KP_9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDLK_KP_1));
  switch (code) {
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_RETURN:
      return Key::Return;
    case SDLK_KP_ENTER:
      return Key::KeypadEnter;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_PAGEUP:
      return Key::PageUp;
    case SDLK_PAGEDOWN:
      return Key::PageDown;
    case SDLK_m:
      return Key::M;
    case SDLK_q:
      return Key::Q;
    case SDLK_F1:
      return Key::F1;
    case SDLK_F11:
      return Key::F11;
    case SDLK_QUESTION:
      return Key::QuestionMark;
    case SDLK_SLASH:
      // The key names what it types without Shift.
      return (keysym.mod & KMOD_SHIFT) != 0 ? Key::QuestionMark : Key::Other;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return Key::Control;
    default:
      return Key::Other;
  }
}

KeyStroke StrokeOf(const SDL_KeyboardEvent& event) {
  uint8_t modifiers = ModifierNone;
  if ((event.keysym.mod & KMOD_SHIFT) != 0) modifiers |= ModifierShift;
  if ((event.keysym.mod & KMOD_CTRL) != 0) modifiers |= ModifierControl;
  return KeyStroke{KeyOf(event.keysym), modifiers, event.repeat != 0};
}

std::string DisplayName() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr ? display : "";
}

// SDL connects to the session bus as it starts; where there is none, the bus
// library starts a bus daemon of its own (dbus-launch) for us, which delays
// the first frame and leaves a process behind. The player needs no bus: with
// none running, it is told there is none.
void DeclineSessionBusLaunch() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    struct stat status {};
    if (::stat((std::string(runtime) + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) return;
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

// SDL opens an X input method for every display, and with it the compose
// table of the user's locale (thousands of lines to parse for a UTF-8
// locale). The player reads no typed text, so the plain C locale's small
// table does: the environment says C while SDL starts, and what it said
// before afterwards.
class PlainLocaleWhileStarting {
 public:
  PlainLocaleWhileStarting() {
    if (const char* value = std::getenv("LC_ALL")) saved_ = value;
    ::setenv("LC_ALL", "C", 1);
  }
  ~PlainLocaleWhileStarting() {
    if (saved_) {
      ::setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      ::unsetenv("LC_ALL");
    }
  }
  PlainLocaleWhileStarting(const PlainLocaleWhileStarting&) = delete;
  PlainLocaleWhileStarting& operator=(const PlainLocaleWhileStarting&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace

SdlPlatform::SdlPlatform(ShadowPath shadow) : position_(StartPosition) {
  if (DisplayName().empty()) {
    throw DisplayError("cannot open the paper window: there is no X display (DISPLAY is not set)");
  }
  if (shadow != ShadowPath::Capture) {
    const TranslucencySupport support = ProbeTranslucency(DisplayName().c_str());
    if (shadow == ShadowPath::Live && support.ArgbVisual == 0) {
      throw DisplayError("cannot show a live shadow on DISPLAY=" + DisplayName() +
                         ": the display has no 32-bit visual for a window with an alpha channel");
    }
    alphaChannel_ = support.ArgbVisual != 0 && (shadow == ShadowPath::Live || support.CompositorRunning);
    if (alphaChannel_)
      SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(support.ArgbVisual).c_str());
  }
  // Without these, SDL draws through software OpenGL (several times the CPU
  // for the same frames) and drops the first click after the window gains
  // the focus.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint("SDL_VIDEO_X11_NODIRECTCOLOR", "1");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // A sheet of paper on the desktop has no reason to keep the screen saver
  // away, and asking for that costs a bus call at start.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  DeclineSessionBusLaunch();
  // SDL wakes its waiting event loop by sending an event to the window on a
  // second connection of its own, which nothing reads until SDL closes it at
  // exit. A wake-up sent as the window closes fails there, and reached
  // Xlib's handler, which ended a player that was closing cleanly with
  // status 1.
  IgnoreXErrors();
  {
    PlainLocaleWhileStarting plainLocale;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
      throw DisplayError("cannot open the X display DISPLAY=" + DisplayName() + ": " + SDL_GetError());
    }
    window_ = SDL_CreateWindow("washi", StartPosition.X, StartPosition.Y, WindowWidth, WindowHeight,
                               SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
  }
  if (window_ == nullptr) {
    const std::string reason = SDL_GetError();
    SDL_Quit();
    throw DisplayError("cannot open the paper window on DISPLAY=" + DisplayName() + ": " + reason);
  }
  windowId_ = SDL_GetWindowID(window_);
  TakeSurface();
  // Only the paper window is see-through: the message boxes are not.
  SDL_ResetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
  if (surface_ == nullptr || !desktop_) {
    const std::string reason = SDL_GetError();
    SDL_DestroyWindow(window_);
    SDL_Quit();
    throw DisplayError("the paper window on DISPLAY=" + DisplayName() + " is not an X11 window: " + reason);
  }
  // The active window and the window manager are followed through the root
  // window's property changes rather than asked for on every shadow tick.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  desktop_->FollowActiveWindow();
  // The form's colour shows wherever nothing has been painted yet.
  FillSurface(255, 255, 255);
  boxes_ = std::make_unique<MessageWindows>();
}

SdlPlatform::~SdlPlatform() {
  boxes_.reset();
  for (SDL_Cursor* cursor : installed_)
    if (cursor != nullptr) SDL_FreeCursor(cursor);
  if (arrow_ != nullptr) SDL_FreeCursor(arrow_);
  desktop_.reset();
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

void SdlPlatform::TakeSurface() {
  surface_ = SDL_GetWindowSurface(window_);
  // SDL may make the X window anew along with its surface: only now is the
  // window id the one that shape and stacking calls must use.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
  if (desktop_) {
    desktop_->SetWindow(info.info.x11.window);
  } else {
    desktop_ = std::make_unique<X11Desktop>(info.info.x11.display, info.info.x11.window);
  }
}

void SdlPlatform::SetWindowPosition(ScreenPoint topLeft) {
  SendDrawnPixels();
  position_ = topLeft;
  movedByUs_ = true;
  lastMoveTick_ = SDL_GetTicks();
  SDL_SetWindowPosition(window_, topLeft.X, topLeft.Y);
}

void SdlPlatform::SetWindowSize(int32_t width, int32_t height) {
  SendDrawnPixels();
  int currentWidth = 0;
  int currentHeight = 0;
  SDL_GetWindowSize(window_, &currentWidth, &currentHeight);
  if (currentWidth == width && currentHeight == height) return;
  SDL_SetWindowSize(window_, width, height);
  TakeSurface();
}

void SdlPlatform::SetWindowShape(const WindowRegion* region, bool redraw) {
  // Pixels drawn before a shape change are drawn under the old shape.
  SendDrawnPixels();
  desktop_->SetShape(region);
  if (redraw) paintPending_ = true;
}

void SdlPlatform::ShowWindow() {
  SendDrawnPixels();
  if (!pixelsSent_) {
    // The window is mapped now and its first frame drawn a turn later: until
    // then the X server shows the form's colour on its own, not whatever lay
    // beneath.
    Uint32 white = SDL_MapRGB(surface_->format, 255, 255, 255);
    if (alphaChannel_ && surface_->format->BytesPerPixel == 4) white |= 0xFF000000u;
    desktop_->SetBackground(white);
  }
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  // Showing may have made the X window anew, with a fresh surface.
  TakeSurface();
  SDL_SetWindowPosition(window_, position_.X, position_.Y);
  paintPending_ = true;
}

void SdlPlatform::SetCaption(const std::string& caption) {
  SDL_SetWindowTitle(window_, caption.c_str());
}

bool SdlPlatform::CopyToSurface(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                                std::ptrdiff_t strideBytes, SDL_Rect& shown) {
  if (!(layout_ == PixelLayout{}) || alphaChannel_)
    return CopyScaledToSurface(x, y, width, height, row0, strideBytes, shown);
  SDL_Rect rect{x, y, width, height};
  const SDL_Rect whole{0, 0, surface_->w, surface_->h};
  if (!SDL_IntersectRect(&rect, &whole, &shown)) return false;
  const SDL_PixelFormat* format = surface_->format;
  const bool plain = format->BytesPerPixel == 4 && format->Rmask == 0xFF0000 && format->Gmask == 0xFF00 &&
                     format->Bmask == 0xFF && SDL_BYTEORDER == SDL_LIL_ENDIAN;
  for (int32_t row = shown.y; row < shown.y + shown.h; ++row) {
    const uint8_t* in = row0 + (row - y) * strideBytes + static_cast<size_t>(shown.x - x) * 3;
    auto* out = static_cast<uint8_t*>(surface_->pixels) + static_cast<size_t>(row) * surface_->pitch +
                static_cast<size_t>(shown.x) * format->BytesPerPixel;
    if (plain) {
      ExpandBgrToBgrx(in, out, shown.w);
    } else {
      for (int32_t i = 0; i < shown.w; ++i, in += 3, out += format->BytesPerPixel) {
        const Uint32 pixel = SDL_MapRGB(format, in[2], in[1], in[0]);
        std::memcpy(out, &pixel, format->BytesPerPixel);
      }
    }
  }
  return true;
}

bool SdlPlatform::CopyScaledToSurface(int32_t x, int32_t y, int32_t width, int32_t height,
                                      const uint8_t* row0, std::ptrdiff_t strideBytes, SDL_Rect& shown) {
  const int32_t scale = layout_.Scale;
  const int32_t left = layout_.Origin.X + x * scale;
  const int32_t top = layout_.Origin.Y + y * scale;
  SDL_Rect rect{left, top, width * scale, height * scale};
  const SDL_Rect whole{0, 0, surface_->w, surface_->h};
  if (!SDL_IntersectRect(&rect, &whole, &shown)) return false;
  const SDL_PixelFormat* format = surface_->format;
  const int bytes = format->BytesPerPixel;
  const bool plain =
      bytes == 4 && format->Rmask == 0xFF0000 && format->Gmask == 0xFF00 && format->Bmask == 0xFF;
  // The top byte of a 32-bit visual's pixel is its alpha, whether SDL
  // knows it or not.
  const bool alpha = alphaChannel_ && plain;
  auto* pixels = static_cast<uint8_t*>(surface_->pixels);
  int32_t lastSourceRow = -1;
  for (int32_t row = shown.y; row < shown.y + shown.h; ++row) {
    uint8_t* out = pixels + static_cast<size_t>(row) * surface_->pitch + static_cast<size_t>(shown.x) * bytes;
    const int32_t sourceRow = (row - top) / scale;
    // The rows of one square are alike: the first is made, the rest copied.
    if (sourceRow == lastSourceRow) {
      std::memcpy(out, out - surface_->pitch, static_cast<size_t>(shown.w) * bytes);
      continue;
    }
    lastSourceRow = sourceRow;
    const uint8_t* source = row0 + static_cast<std::ptrdiff_t>(sourceRow) * strideBytes;
    const uint8_t* opacityRow =
        alpha && opacity_ != nullptr && y + sourceRow >= 0 && y + sourceRow < WindowHeight
            ? opacity_ + static_cast<size_t>(y + sourceRow) * WindowWidth
            : nullptr;
    for (int32_t column = shown.x; column < shown.x + shown.w; ++column, out += bytes) {
      const int32_t sourceColumn = (column - left) / scale;
      const uint8_t* in = source + static_cast<std::ptrdiff_t>(sourceColumn) * 3;
      Uint32 pixel = 0;
      if (alpha) {
        const int32_t formColumn = x + sourceColumn;
        const Uint32 opacity = opacityRow != nullptr && formColumn >= 0 && formColumn < WindowWidth
                                   ? opacityRow[formColumn]
                                   : 255;
        // The compositor takes colours multiplied by their alpha.
        const auto times = [opacity](uint8_t value) { return static_cast<Uint32>(value) * opacity / 255; };
        pixel = opacity << 24 | times(in[2]) << 16 | times(in[1]) << 8 | times(in[0]);
      } else if (plain) {
        pixel = static_cast<Uint32>(in[0] | in[1] << 8 | in[2] << 16);
      } else {
        pixel = SDL_MapRGB(format, in[2], in[1], in[0]);
      }
      std::memcpy(out, &pixel, bytes);
    }
  }
  return true;
}

void SdlPlatform::FillSurface(uint8_t red, uint8_t green, uint8_t blue) {
  if (surface_ == nullptr) return;
  Uint32 colour = SDL_MapRGB(surface_->format, red, green, blue);
  // Opaque on a window with an alpha channel, whatever SDL makes of its
  // format.
  if (alphaChannel_ && surface_->format->BytesPerPixel == 4) colour |= 0xFF000000u;
  SDL_FillRect(surface_, nullptr, colour);
}

void SdlPlatform::DrawPixels(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                             std::ptrdiff_t strideBytes) {
  const RegionRect whole{0, 0, width, height};
  DrawPixelRects(x, y, row0, strideBytes, &whole, 1);
}

void SdlPlatform::DrawPixelRects(int32_t x, int32_t y, const uint8_t* row0, std::ptrdiff_t strideBytes,
                                 const RegionRect* rects, size_t count) {
  if (surface_ == nullptr) return;
  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  for (size_t i = 0; i < count; ++i) {
    const RegionRect& r = rects[i];
    SDL_Rect shown;
    if (CopyToSurface(x + r.Left, y + r.Top, r.Right - r.Left, r.Bottom - r.Top,
                      row0 + r.Top * strideBytes + static_cast<std::ptrdiff_t>(r.Left) * 3, strideBytes, shown))
      MarkUnsent(shown);
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
}

void SdlPlatform::MarkUnsent(const SDL_Rect& rect) {
  if (unsentWhole_) return;
  if (unsentCount_ == UnsentSlots) {
    // More pieces than a turn draws: all of it is cheaper than the count.
    unsentWhole_ = true;
    unsentCount_ = 0;
    return;
  }
  unsent_[unsentCount_++] = rect;
}

void SdlPlatform::ShowSurface() {
  if (surface_ == nullptr) return;
  unsentWhole_ = true;
  unsentCount_ = 0;
}

void SdlPlatform::SendDrawnPixels() {
  if (surface_ != nullptr && (unsentWhole_ || unsentCount_ > 0)) {
    // SDL puts every rectangle to the X server and then waits for it once.
    if (unsentWhole_) {
      SDL_UpdateWindowSurface(window_);
    } else {
      SDL_UpdateWindowSurfaceRects(window_, unsent_, unsentCount_);
    }
    if (!pixelsSent_) desktop_->SetBackground(std::nullopt);
    pixelsSent_ = true;
  }
  unsentWhole_ = false;
  unsentCount_ = 0;
  if (pixelsSent_ && arrowWaits_) {
    arrowWaits_ = false;
    const int32_t wanted = currentCursor_;
    currentCursor_ = -1;
    SetCursor(wanted);
  }
}

ScreenPoint SdlPlatform::CurrentPointer() {
  // X reports every move over the window as an event, so there the last
  // position holds until one comes. Elsewhere (another window, the desktop,
  // a hole in the shape) moves go unreported, and while a button is held the
  // window follows a drag and SDL drops moves that keep their place in it:
  // then X is asked.
  if (!pointerKnown_ || buttonsHeld_ > 0 || SDL_GetMouseFocus() != window_) {
    pointer_ = desktop_->PointerPosition();
    pointerKnown_ = true;
  }
  return pointer_;
}

bool SdlPlatform::EscapeDown() {
  return desktop_->EscapeDown();
}

void SdlPlatform::TakeDesktopEvent(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return;
  desktop_->TakeEvent(message.msg.x11.event);
}

bool SdlPlatform::WindowIsActive() {
  return desktop_->ActiveWindow() == desktop_->WindowId();
}

bool SdlPlatform::ThreadHasActiveWindow() {
  const Window active = desktop_->ActiveWindow();
  return active != None && (active == desktop_->WindowId() || boxes_->Owns(active));
}

void SdlPlatform::InstallCursor(int32_t number, const CursorImage& image) {
  if (number < 0 || number >= CursorSlots) return;
  constexpr int rowBytes = CursorImage::Size / 8;
  Uint8 data[CursorImage::Size * rowBytes] = {};
  Uint8 mask[CursorImage::Size * rowBytes] = {};
  for (int y = 0; y < CursorImage::Size; ++y)
    for (int x = 0; x < CursorImage::Size; ++x) {
      const uint8_t pixel = image.Pixels[y * CursorImage::Size + x];
      const auto bit = static_cast<Uint8>(0x80 >> (x % 8));
      if (pixel != CursorImage::Clear) mask[y * rowBytes + x / 8] |= bit;
      if (pixel == CursorImage::Black) data[y * rowBytes + x / 8] |= bit;
    }
  SDL_Cursor* cursor =
      SDL_CreateCursor(data, mask, CursorImage::Size, CursorImage::Size, image.HotX, image.HotY);
  if (cursor == nullptr) return;
  if (installed_[number] != nullptr) SDL_FreeCursor(installed_[number]);
  installed_[number] = cursor;
  if (currentCursor_ == number) currentCursor_ = -1;
}

void SdlPlatform::SetCursor(int32_t number) {
  // Asked for on every turn: only a change reaches the X server.
  if (number == currentCursor_) return;
  currentCursor_ = number;
  const bool installed = number >= 0 && number < CursorSlots && installed_[number] != nullptr;
  if (!installed && arrow_ == nullptr) {
    // Until then the window shows its parent's cursor, which on a desktop
    // is the arrow as well.
    if (!pixelsSent_) {
      arrowWaits_ = true;
      return;
    }
    arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  }
  SDL_Cursor* cursor = installed ? installed_[number] : arrow_;
  if (cursor != nullptr) SDL_SetCursor(cursor);
}

void SdlPlatform::PumpEvents(WindowEvents& events) {
  // A player that runs behind its turns does not wait between them, and the
  // turn about to begin may be a long one (a sound device to open): what
  // the last one drew goes out first.
  SendDrawnPixels();
  if (paintPending_) {
    paintPending_ = false;
    ShowSurface();
    events.Paint();
  }
  const bool pump = ConnectionMayHaveNews();
  SDL_Event event;
  while (pump ? SDL_PollEvent(&event) != 0
              : SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    if (event.type == SDL_POLLSENTINEL) continue;
    if (HandleMediaEvent(event)) continue;
    if (event.type == SDL_SYSWMEVENT) {
      if (event.syswm.msg != nullptr) TakeDesktopEvent(*event.syswm.msg);
      continue;
    }
    if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SHOWN:
          pointerKnown_ = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_CLOSE:
          // Ours or a message box's: which window is active may have changed.
          desktop_->ForgetActiveWindow();
          break;
        default:
          break;
      }
    }
    // Ctrl let go in a message box must not stay held for the form.
    if (event.type == SDL_KEYUP && event.key.windowID != windowId_ && KeyOf(event.key.keysym) == Key::Control)
      events.KeyUp(StrokeOf(event.key));
    if (boxes_->Handle(event)) continue;
    switch (event.type) {
      case SDL_QUIT:
        events.CloseRequested();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.windowID != windowId_) break;
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          // The surface keeps the last page: show it again, then let the
          // form paint its strips.
          ShowSurface();
          events.Paint();
        } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // Into full screen or out of it: a surface of the new size, all
          // of it painted again.
          TakeSurface();
          FillSurface(0, 0, 0);
          paintPending_ = true;
          // SDL reports no move into full screen (it counts the window at
          // the screen's corner as soon as it asks): the X server knows.
          position_ = desktop_->WindowOrigin();
        } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          events.CloseRequested();
        } else if (event.window.event == SDL_WINDOWEVENT_MOVED) {
          // A move of the window manager's own (not the echo of ours) is
          // where the window now is.
          const ScreenPoint reported{event.window.data1, event.window.data2};
          if (!(movedByUs_ && SDL_GetTicks() - lastMoveTick_ < MoveEchoMs)) position_ = reported;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (event.button.windowID != windowId_ || event.button.which == SDL_TOUCH_MOUSEID) break;
        MouseButton button;
        if (event.button.button == SDL_BUTTON_LEFT) {
          button = MouseButton::Left;
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
          button = MouseButton::Right;
        } else if (event.button.button == SDL_BUTTON_MIDDLE) {
          button = MouseButton::Middle;
        } else {
          break;
        }
        // A move that happened before the press or release is handled first.
        pointerKnown_ = false;
        DeliverPointerMove(events);
        if (event.type == SDL_MOUSEBUTTONDOWN) {
          ++buttonsHeld_;
          const ScreenPoint at{position_.X + event.button.x, position_.Y + event.button.y};
          pressPoint_ = at;
          events.MouseDown(button, event.button.x, event.button.y);
          pressPoint_.reset();
          // A move since the press is delivered next.
          lastPointer_ = at;
        } else {
          buttonsHeld_ = buttonsHeld_ > 0 ? buttonsHeld_ - 1 : 0;
          // Where the release lies on the window as it stands now. The
          // event's own coordinates are relative to where the X server had
          // the window when the button went up: a player that lags behind a
          // drag has moved the window since (just above), and a release on
          // the title strip would read as one further down the page.
          events.MouseUp(button, lastPointer_.X - position_.X, lastPointer_.Y - position_.Y);
        }
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (event.key.windowID != windowId_) break;
        if (event.type == SDL_KEYDOWN) {
          events.KeyDown(StrokeOf(event.key));
        } else {
          events.KeyUp(StrokeOf(event.key));
        }
        break;
      case SDL_MOUSEWHEEL: {
        if (event.wheel.windowID != windowId_ || event.wheel.which == SDL_TOUCH_MOUSEID) break;
        const int32_t notches =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (notches != 0) events.MouseWheel(notches);
        break;
      }
      case SDL_MOUSEMOTION:
        // Moves are taken from the pointer itself (DeliverPointerMove):
        // while the window follows a drag the pointer keeps its place in
        // the window, and SDL drops such moves as no move at all. The event
        // only says that the pointer has moved.
        pointerKnown_ = false;
        break;
      default:
        break;
    }
  }
  DeliverPointerMove(events);
}

bool SdlPlatform::ConnectionMayHaveNews() {
  // A pump of SDL's reads the X connection three or four times over. The
  // loop looks at its events after each wait and again as each turn begins,
  // moments later: the second look pumps only when the connection has
  // something unread, or another thread has queued an event.
  const auto now = std::chrono::steady_clock::now();
  const bool justPumped = pumpedOnce_ && now - pumpedAt_ < RepumpAfter;
  if (justPumped) {
    Display* display = desktop_->Connection();
    pollfd ready[2] = {{ConnectionNumber(display), POLLIN, 0}, {EventLoopWakeDescriptor(), POLLIN, 0}};
    if (XEventsQueued(display, QueuedAlready) == 0 && ::poll(ready, ready[1].fd >= 0 ? 2 : 1, 0) == 0)
      return false;
  }
  pumpedOnce_ = true;
  pumpedAt_ = now;
  return true;
}

void SdlPlatform::DeliverPointerMove(WindowEvents& events) {
  const ScreenPoint pointer = CurrentPointer();
  if (pointer == lastPointer_) return;
  lastPointer_ = pointer;
  const int32_t x = pointer.X - position_.X;
  const int32_t y = pointer.Y - position_.Y;
  // The form hears of moves over itself, and of every move while a button
  // pressed on it is held (the pointer is grabbed then).
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const bool over = x >= 0 && y >= 0 && x < width && y < height;
  if (over || buttonsHeld_ > 0) events.MouseMove(x, y);
}

void SdlPlatform::WaitForEvents(uint32_t timeoutMs) {
  SendDrawnPixels();
  if (paintPending_ || timeoutMs == 0) return;
  const int wake = EventLoopWakeDescriptor();
  const int timeout = static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX));
  if (wake < 0) {
    SDL_WaitEventTimeout(nullptr, timeout);
    return;
  }
  // SDL's own wait reads the connection dry before it sleeps and again after
  // it wakes, a dozen reads of nothing a turn; the pump that follows this
  // wait reads it once. Events SDL holds already (a notice queued on this
  // thread, X events taken in by an earlier call) are not waited for.
  if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_POLLSENTINEL - 1) > 0 ||
      SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT) > 0)
    return;
  Display* display = desktop_->Connection();
  if (XPending(display) > 0) return;
  pollfd ready[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake, POLLIN, 0}};
  if (::poll(ready, 2, timeout) > 0 && (ready[1].revents & POLLIN) != 0) ClearEventLoopWake();
}

}  // namespace washi

namespace washi {

std::optional<int32_t> SdlPlatform::DesktopDotsPerInch() {
  return DotsPerInchFromResources(desktop_->ResourceDatabase());
}

bool SdlPlatform::SetPixelLayout(const PixelLayout& layout) {
  if (layout.Scale < 1) return false;
  layout_ = layout;
  // Whatever the new layout leaves undrawn (the frame around a full-screen
  // page) is black; the form paints the rest.
  FillSurface(0, 0, 0);
  paintPending_ = true;
  return true;
}

bool SdlPlatform::SetWindowOpacity(const uint8_t* opacity) {
  if (!alphaChannel_) return opacity == nullptr;
  opacity_ = opacity;
  paintPending_ = true;
  return true;
}

bool SdlPlatform::SetFullScreen(bool on) {
  SendDrawnPixels();
  return SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

std::optional<PixelSize> SdlPlatform::FullScreenSize() {
  // The window manager's word is the one that counts: SDL's own flag is set
  // as soon as it asks, and stays set when the window manager takes the
  // window out of full screen by itself (its own key, a window list).
  if (!desktop_->FullScreen()) {
    // SDL would otherwise take a later request for full screen as one
    // already granted.
    if (managerHadFullScreen_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0)
      SDL_SetWindowFullscreen(window_, 0);
    managerHadFullScreen_ = false;
    return std::nullopt;
  }
  managerHadFullScreen_ = true;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  return PixelSize{width, height};
}

}  // namespace washi
