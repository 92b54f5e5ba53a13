#pragma once

// The platform on a Linux desktop: SDL2 for the window, its surface, the
// events, the cursors and the clock; Xlib through X11Desktop for what SDL
// does not offer; our own message boxes.

#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

#include "shell/backend/desktop_backend.h"
#include "shell/backend/message_window.h"
#include "shell/backend/x11_desktop.h"
#include "shell/platform.h"

namespace washi {

class SdlPlatform final : public Platform {
 public:
  // Opens the (hidden) form window at the start position, with an alpha
  // channel as OpenDesktopPlatform says. Throws DisplayError naming DISPLAY
  // when there is no X display to open.
  explicit SdlPlatform(ShadowPath shadow);
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  ScreenPoint WindowPosition() override { return position_; }
  void SetWindowPosition(ScreenPoint topLeft) override;
  void SetWindowSize(int32_t width, int32_t height) override;
  void SetWindowShape(const WindowRegion* region, bool redraw) override;
  void ShowWindow() override;
  void SetCaption(const std::string& caption) override;
  void DrawPixels(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                  std::ptrdiff_t strideBytes) override;
  void DrawPixelRects(int32_t x, int32_t y, const uint8_t* row0, std::ptrdiff_t strideBytes,
                      const RegionRect* rects, size_t count) override;
  // Inside a press handler, where the press happened: the pointer may have
  // moved on since, and a drag counts from the press.
  ScreenPoint PointerPosition() override { return pressPoint_ ? *pressPoint_ : CurrentPointer(); }
  bool EscapeDown() override;
  bool WindowIsActive() override;
  bool ThreadHasActiveWindow() override;
  std::optional<WindowHandle> WindowBeneath(ScreenPoint point) override {
    return desktop_->WindowBeneath(point);
  }
  void ActivateWindow(WindowHandle window) override { desktop_->Activate(window); }
  void CaptureScreen(ScreenPoint topLeft, int32_t width, int32_t height, uint8_t* row0,
                     std::ptrdiff_t strideBytes) override {
    SendDrawnPixels();
    desktop_->Capture(topLeft, width, height, row0, strideBytes);
  }
  void InstallCursor(int32_t number, const CursorImage& image) override;
  void SetCursor(int32_t number) override;
  void ShowCursor() override { SDL_ShowCursor(SDL_ENABLE); }
  int32_t OpenMessageBox(const std::string& text) override {
    SendDrawnPixels();
    return boxes_->Open(window_, text);
  }
  bool MessageBoxOpen(int32_t box) override { return boxes_->IsOpen(box); }
  void CloseMessageBox(int32_t box) override { boxes_->Close(box); }
  uint32_t Milliseconds() override { return SDL_GetTicks(); }
  void PumpEvents(WindowEvents& events) override;
  void WaitForEvents(uint32_t timeoutMs) override;
  std::optional<int32_t> DesktopDotsPerInch() override;
  bool SetPixelLayout(const PixelLayout& layout) override;
  bool SetWindowOpacity(const uint8_t* opacity) override;
  bool SetFullScreen(bool on) override;
  std::optional<PixelSize> FullScreenSize() override;

 private:
  void TakeSurface();
  // Converts image pixels into the window surface; false when none of the
  // rectangle lies on the window. `shown` is the part that does.
  bool CopyToSurface(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                     std::ptrdiff_t strideBytes, SDL_Rect& shown);
  // The same in a layout other than one to one (each pixel as a square), or
  // with the window's opacity.
  bool CopyScaledToSurface(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                           std::ptrdiff_t strideBytes, SDL_Rect& shown);
  // The whole surface goes to the window with the next pixels sent.
  void ShowSurface();
  // What has been drawn into the surface since the last call goes to the X
  // server, in one request and one wait for it.
  void SendDrawnPixels();
  void MarkUnsent(const SDL_Rect& rect);
  void FillSurface(uint8_t red, uint8_t green, uint8_t blue);
  void DeliverPointerMove(WindowEvents& events);
  // The pointer as X last reported it, asked for again only when it may have
  // moved unseen.
  ScreenPoint CurrentPointer();
  void TakeDesktopEvent(const SDL_SysWMmsg& message);
  // Whether the next look at the events must pump SDL's (read the X
  // connection) rather than take what SDL holds already.
  bool ConnectionMayHaveNews();

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  uint32_t windowId_ = 0;
  std::unique_ptr<X11Desktop> desktop_;
  std::unique_ptr<MessageWindows> boxes_;
  ScreenPoint position_;
  PixelLayout layout_;
  bool managerHadFullScreen_ = false;
  bool alphaChannel_ = false;
  const uint8_t* opacity_ = nullptr;
  uint32_t lastMoveTick_ = 0;
  bool movedByUs_ = false;
  bool paintPending_ = false;
  ScreenPoint lastPointer_{-1000000, -1000000};
  ScreenPoint pointer_;
  bool pointerKnown_ = false;
  std::optional<ScreenPoint> pressPoint_;
  int buttonsHeld_ = 0;
  static constexpr int CursorSlots = 8;
  SDL_Cursor* installed_[CursorSlots] = {};
  SDL_Cursor* arrow_ = nullptr;
  int32_t currentCursor_ = -1;
  // The arrow comes from the desktop's cursor theme, a file read and scaled
  // on the spot: it is made once the first pixels are on the screen.
  bool arrowWaits_ = false;
  bool pixelsSent_ = false;
  // Drawn pixels wait in the surface until the player next looks for
  // events or waits, so that a turn's page, or the strips a repaint draws
  // and the repaint itself, cost one round trip, not one each.
  static constexpr int UnsentSlots = 64;
  SDL_Rect unsent_[UnsentSlots] = {};
  int unsentCount_ = 0;
  bool unsentWhole_ = false;
  // The last pump of SDL's events; within RepumpAfter of it another looks
  // at the connection first.
  static constexpr std::chrono::milliseconds RepumpAfter{2};
  std::chrono::steady_clock::time_point pumpedAt_;
  bool pumpedOnce_ = false;
};

}  // namespace washi
