#pragma once

// The paper window made larger for today's screens, and full screen. The
// form keeps drawing and reading the 656 x 384 window it always has; this
// platform, laid over the real one, maps every size, shape, position and
// pointer between the form's pixels and the screen's, so that the engine
// sees exactly what it sees at scale 1. The real platform only draws each
// form pixel as a square of screen pixels (SetPixelLayout).
//
// F11 toggles full screen: the page with its title strip at the largest
// whole scale that fits, centred on black. The form never hears of F11.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "player/platform.h"

namespace washi {

class ScaledPlatform final : public Platform {
 public:
  // Moves the window to where the form's start position lies at `scale`.
  // `screen` must outlive this platform. Throws std::invalid_argument for a
  // scale outside 1 to 4 or one `screen` cannot draw.
  ScaledPlatform(Platform& screen, int32_t scale);

  int32_t Scale() const { return scale_; }
  bool FullScreen() const { return fullScreen_.has_value(); }
  // The layout drawn at now: the scale, or while full screen its own.
  const PixelLayout& Layout() const { return layout_; }

  ScreenPoint WindowPosition() override;
  void SetWindowPosition(ScreenPoint topLeft) override;
  void SetWindowSize(int32_t width, int32_t height) override;
  void SetWindowShape(const WindowRegion* region, bool redraw) override;
  void ShowWindow() override { screen_.ShowWindow(); }
  void SetCaption(const std::string& caption) override { screen_.SetCaption(caption); }
  void DrawPixels(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                  std::ptrdiff_t strideBytes) override;
  void DrawPixelRects(int32_t x, int32_t y, const uint8_t* row0, std::ptrdiff_t strideBytes,
                      const RegionRect* rects, size_t count) override;
  ScreenPoint PointerPosition() override;
  bool EscapeDown() override { return screen_.EscapeDown(); }
  bool WindowIsActive() override { return screen_.WindowIsActive(); }
  bool ThreadHasActiveWindow() override { return screen_.ThreadHasActiveWindow(); }
  // Full screen, nothing of the desktop shows: there is no window beneath.
  std::optional<WindowHandle> WindowBeneath(ScreenPoint point) override;
  void ActivateWindow(WindowHandle window) override { screen_.ActivateWindow(window); }
  // Samples the screen at one pixel in each scaled square; full screen the
  // page lies on black, and that is what lies behind it.
  void CaptureScreen(ScreenPoint topLeft, int32_t width, int32_t height, uint8_t* row0,
                     std::ptrdiff_t strideBytes) override;
  void InstallCursor(int32_t number, const CursorImage& image) override {
    screen_.InstallCursor(number, image);
  }
  void SetCursor(int32_t number) override { screen_.SetCursor(number); }
  void ShowCursor() override { screen_.ShowCursor(); }
  int32_t OpenMessageBox(const std::string& text) override { return screen_.OpenMessageBox(text); }
  bool MessageBoxOpen(int32_t box) override { return screen_.MessageBoxOpen(box); }
  void CloseMessageBox(int32_t box) override { screen_.CloseMessageBox(box); }
  uint32_t Milliseconds() override { return screen_.Milliseconds(); }
  void PumpEvents(WindowEvents& events) override;
  void WaitForEvents(uint32_t timeoutMs) override { screen_.WaitForEvents(timeoutMs); }
  std::function<void()> WakeHook() override { return screen_.WakeHook(); }
  void SetPumpHook(std::function<void()> hook) override { screen_.SetPumpHook(std::move(hook)); }
  std::optional<int32_t> DesktopDotsPerInch() override { return screen_.DesktopDotsPerInch(); }
  // Full screen the window is opaque: the page lies on black, not on the
  // desktop.
  bool SetWindowOpacity(const uint8_t* opacity) override;

  // Form pixels to window pixels and back, in the layout drawn at now.
  // Window pixels map to the form pixel whose square holds them.
  ScreenPoint ToForm(ScreenPoint client) const;
  // The form's screen point of a screen pixel.
  ScreenPoint ToFormScreen(ScreenPoint screenPixel);

 private:
  class EventMapper;
  friend class EventMapper;

  void ToggleFullScreen();
  // Follows the window into full screen or out of it, whoever asked.
  void FollowFullScreen();
  void ApplyShape(bool redraw);
  // The window's position on the screen, with the form's following a move
  // the form did not make.
  ScreenPoint ScreenWindowPosition();

  Platform& screen_;
  int32_t scale_;
  PixelLayout layout_;
  std::optional<PixelSize> fullScreen_;  // the window's size while full screen
  ScreenPoint formPosition_;             // the form's window position
  ScreenPoint screenPosition_;           // where that put the window on the screen
  PixelSize formSize_{WindowWidth, WindowHeight};
  std::optional<WindowRegion> formShape_;  // as the form last gave it
  const uint8_t* formOpacity_ = nullptr;   // and its opacity
  bool shaped_ = false;                    // the form has given one
  WindowRegion scaledShape_;
  std::vector<uint8_t> captured_;  // the screen's pixels for a scaled capture
  // The last pointer asked for, on the screen and for the form, so that a
  // question about the point the form was told is asked about that pixel.
  ScreenPoint lastScreenPointer_;
  ScreenPoint lastFormPointer_;
};

}  // namespace washi
