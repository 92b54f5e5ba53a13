#include "shell/backend/sdl_platform.h"

#include <SDL_syswm.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "shell/backend/sdl_media_player.h"
#include "shell/window_geometry.h"

namespace washi {

namespace {

// A move that the window manager reports within this time after one of our
// own is taken as the echo of ours, not as a move of its own.
constexpr uint32_t MoveEchoMs = 500;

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

SdlPlatform::SdlPlatform() : position_(StartPosition) {
  if (DisplayName().empty()) {
    throw DisplayError("cannot open the paper window: there is no X display (DISPLAY is not set)");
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
  SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 255, 255, 255));
  boxes_ = std::make_unique<MessageWindows>();
  arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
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
  position_ = topLeft;
  movedByUs_ = true;
  lastMoveTick_ = SDL_GetTicks();
  SDL_SetWindowPosition(window_, topLeft.X, topLeft.Y);
}

void SdlPlatform::SetWindowSize(int32_t width, int32_t height) {
  int currentWidth = 0;
  int currentHeight = 0;
  SDL_GetWindowSize(window_, &currentWidth, &currentHeight);
  if (currentWidth == width && currentHeight == height) return;
  SDL_SetWindowSize(window_, width, height);
  TakeSurface();
}

void SdlPlatform::SetWindowShape(const WindowRegion* region, bool redraw) {
  desktop_->SetShape(region);
  if (redraw) paintPending_ = true;
}

void SdlPlatform::ShowWindow() {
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

void SdlPlatform::DrawPixels(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                             std::ptrdiff_t strideBytes) {
  if (surface_ == nullptr) return;
  SDL_Rect rect{x, y, width, height};
  SDL_Rect inside{};
  const SDL_Rect whole{0, 0, surface_->w, surface_->h};
  if (!SDL_IntersectRect(&rect, &whole, &inside)) return;
  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  const SDL_PixelFormat* format = surface_->format;
  const bool plain = format->BytesPerPixel == 4 && format->Rmask == 0xFF0000 && format->Gmask == 0xFF00 &&
                     format->Bmask == 0xFF && SDL_BYTEORDER == SDL_LIL_ENDIAN;
  for (int32_t row = inside.y; row < inside.y + inside.h; ++row) {
    const uint8_t* in = row0 + (row - y) * strideBytes + static_cast<size_t>(inside.x - x) * 3;
    auto* out = static_cast<uint8_t*>(surface_->pixels) + static_cast<size_t>(row) * surface_->pitch +
                static_cast<size_t>(inside.x) * format->BytesPerPixel;
    if (plain) {
      for (int32_t i = 0; i < inside.w; ++i, in += 3, out += 4) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 0;
      }
    } else {
      for (int32_t i = 0; i < inside.w; ++i, in += 3, out += format->BytesPerPixel) {
        const Uint32 pixel = SDL_MapRGB(format, in[2], in[1], in[0]);
        std::memcpy(out, &pixel, format->BytesPerPixel);
      }
    }
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  SDL_UpdateWindowSurfaceRects(window_, &inside, 1);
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
  // Both shadow timers poll on the same tick: one question to X answers both.
  const uint32_t now = SDL_GetTicks();
  if (now != escapeAskedAt_ || now == 0) {
    escapeDown_ = desktop_->EscapeDown();
    escapeAskedAt_ = now;
  }
  return escapeDown_;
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
  SDL_Cursor* cursor =
      number >= 0 && number < CursorSlots && installed_[number] != nullptr ? installed_[number] : arrow_;
  if (cursor != nullptr) SDL_SetCursor(cursor);
}

void SdlPlatform::ShowSurface() {
  if (surface_ != nullptr) SDL_UpdateWindowSurface(window_);
}

void SdlPlatform::PumpEvents(WindowEvents& events) {
  if (paintPending_) {
    paintPending_ = false;
    ShowSurface();
    events.Paint();
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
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

void SdlPlatform::DeliverPointerMove(WindowEvents& events) {
  const ScreenPoint pointer = CurrentPointer();
  if (pointer == lastPointer_) return;
  lastPointer_ = pointer;
  const int32_t x = pointer.X - position_.X;
  const int32_t y = pointer.Y - position_.Y;
  // The form hears of moves over itself, and of every move while a button
  // pressed on it is held (the pointer is grabbed then).
  const bool over = x >= 0 && y >= 0 && x < WindowWidth && y < WindowHeight;
  if (over || buttonsHeld_ > 0) events.MouseMove(x, y);
}

void SdlPlatform::WaitForEvents(uint32_t timeoutMs) {
  if (paintPending_ || timeoutMs == 0) return;
  SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs));
}

}  // namespace washi
