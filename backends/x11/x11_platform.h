#pragma once

// The platform on a Linux desktop, straight on Xlib: the window, its pixels
// (shared memory where the display allows), the events, the cursors; what
// concerns other programs' windows through X11Desktop; our own message
// boxes. No toolkit stands between: a start costs one connection and a
// handful of requests before the first page.

#include <X11/Xlib.h>

#include <bitset>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "backends/x11/event_loop_wake.h"
#include "backends/x11/message_window.h"
#include "backends/x11/window_image.h"
#include "backends/x11/x11_desktop.h"
#include "player/platform.h"

namespace washi {

class X11Platform final : public Platform {
 public:
  // Opens the (hidden) form window at the start position, with an alpha
  // channel as OpenX11Platform says. Throws DisplayError naming DISPLAY
  // when there is no X display to open.
  explicit X11Platform(ShadowPath shadow);
  ~X11Platform() override;
  X11Platform(const X11Platform&) = delete;
  X11Platform& operator=(const X11Platform&) = delete;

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
  bool EscapeDown() override { return desktop_->EscapeDown(); }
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
  // The window never hides the pointer: nothing to show again.
  void ShowCursor() override {}
  int32_t OpenMessageBox(const std::string& text) override;
  bool MessageBoxOpen(int32_t box) override { return boxes_->IsOpen(box); }
  void CloseMessageBox(int32_t box) override { boxes_->Close(box); }
  uint32_t Milliseconds() override;
  void PumpEvents(WindowEvents& events) override;
  void WaitForEvents(uint32_t timeoutMs) override;
  std::function<void()> WakeHook() override;
  void SetPumpHook(std::function<void()> hook) override;
  std::optional<int32_t> DesktopDotsPerInch() override;
  bool SetPixelLayout(const PixelLayout& layout) override;
  bool SetWindowOpacity(const uint8_t* opacity) override;
  bool SetFullScreen(bool on) override;
  std::optional<PixelSize> FullScreenSize() override;

 private:
  void MakeImage(int32_t width, int32_t height);
  // Only full screen may change the window's size: the window manager is
  // told the size it is, or, with `free`, any.
  void SetSizeHints(bool free);
  // Converts image pixels into the window image; false when none of the
  // rectangle lies on the window. `shown` is the part that does.
  bool CopyToImage(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                   std::ptrdiff_t strideBytes, RegionRect& shown);
  // The same in a layout other than one to one (each pixel as a square), or
  // with the window's opacity.
  bool CopyScaledToImage(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                         std::ptrdiff_t strideBytes, RegionRect& shown);
  void FillImage(uint8_t red, uint8_t green, uint8_t blue);
  // The whole image goes to the window with the next pixels sent.
  void ShowImage();
  // What has been drawn into the image since the last call goes to the X
  // server, in one request and one wait for it.
  void SendDrawnPixels();
  void MarkUnsent(const RegionRect& rect);
  void TakeEvent(XEvent& event, WindowEvents& events);
  void TakeButton(const XButtonEvent& button, WindowEvents& events);
  void DeliverPointerMove(WindowEvents& events);
  // The pointer as X last reported it, asked for again only when it may have
  // moved unseen.
  ScreenPoint CurrentPointer();
  void MakeCursor(int32_t number, const CursorImage& image);

  EventLoopWake wake_;
  std::function<void()> pumpHook_;
  Display* display_ = nullptr;
  Window window_ = None;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  Colormap colormap_ = None;
  GC gc_ = nullptr;
  Atom wmProtocols_ = None;
  Atom wmDeleteWindow_ = None;
  std::unique_ptr<WindowImage> image_;
  std::unique_ptr<X11Desktop> desktop_;
  std::unique_ptr<MessageWindows> boxes_;
  std::chrono::steady_clock::time_point started_;
  ScreenPoint position_;
  PixelSize size_{WindowWidth, WindowHeight};
  PixelLayout layout_;
  bool alphaChannel_ = false;
  bool sizeHintsFree_ = false;
  const uint8_t* opacity_ = nullptr;
  uint32_t lastMoveTick_ = 0;
  bool movedByUs_ = false;
  bool paintPending_ = false;
  bool mapped_ = false;
  bool activateOnMap_ = false;
  bool pointerInside_ = false;
  ScreenPoint lastPointer_{-1000000, -1000000};
  ScreenPoint pointer_;
  bool pointerKnown_ = false;
  std::optional<ScreenPoint> pressPoint_;
  int buttonsHeld_ = 0;
  // Keys down on the form, so that the auto-repeat's presses are told from
  // new ones.
  std::bitset<256> keysDown_;
  static constexpr int CursorSlots = 8;
  Cursor installed_[CursorSlots] = {};
  Cursor arrow_ = None;
  int32_t currentCursor_ = -1;
  // Xlib hands every new cursor to the desktop's cursor theme first (a
  // library loaded and theme files read, and for the arrow a file scaled on
  // the spot): cursors are made when first shown, and none is shown before
  // the pointer first moves over the window.
  bool pointerHasMoved_ = false;
  CursorImage waitingImages_[CursorSlots];
  bool imageWaits_[CursorSlots] = {};
  bool pixelsSent_ = false;
  // Drawn pixels wait in the image until the player next looks for events
  // or waits, so that a turn's page, or the strips a repaint draws and the
  // repaint itself, cost one round trip, not one each.
  static constexpr int UnsentSlots = 64;
  RegionRect unsent_[UnsentSlots] = {};
  int unsentCount_ = 0;
  bool unsentWhole_ = false;
};

}  // namespace washi
