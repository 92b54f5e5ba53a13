#pragma once

// A platform with no display: the screen, the pointer, the clock and the
// event queue are plain data that a test sets, and every request the form
// makes is recorded. Time moves only when the form waits or a test says so.

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "player/platform.h"

namespace washi::testing {

class FakePlatform : public Platform {
 public:
  // What a test can set.
  ScreenPoint position{223, 65};
  ScreenPoint pointer{0, 0};
  bool escapeDown = false;
  bool windowActive = true;
  bool threadActive = true;
  std::optional<WindowHandle> windowBeneath;
  // The colour (blue, green, red) of a screen pixel.
  std::function<std::array<uint8_t, 3>(int32_t, int32_t)> screen = [](int32_t, int32_t) {
    return std::array<uint8_t, 3>{255, 255, 255};
  };
  uint32_t now = 5000;
  // The window was made with an alpha channel (a compositor runs).
  bool alphaChannel = false;
  // The desktop's setting, and the screen's size for full screen.
  std::optional<int32_t> dotsPerInch;
  PixelSize screenSize{1920, 1080};
  // Message boxes are answered this long after they open.
  uint32_t answerAfterMs = 1000;

  // Events waiting in the queue, each delivered by the first pump at or
  // after its time.
  struct Scheduled {
    uint32_t at;
    std::function<void(WindowEvents&)> deliver;
  };
  std::deque<Scheduled> queue;
  void At(uint32_t at, std::function<void(WindowEvents&)> deliver) {
    queue.push_back({at, std::move(deliver)});
    std::stable_sort(queue.begin(), queue.end(),
                     [](const Scheduled& a, const Scheduled& b) { return a.at < b.at; });
  }
  void Soon(std::function<void(WindowEvents&)> deliver) { At(now, std::move(deliver)); }

  // What the form asked for.
  struct ShapeCall {
    std::optional<WindowRegion> region;
    bool redraw;
  };
  struct DrawCall {
    int32_t x, y, width, height;
    std::vector<uint8_t> pixels;  // top-down rows, 3 bytes a pixel
    const uint8_t* Pixel(int32_t px, int32_t py) const {
      return &pixels[(static_cast<size_t>(py) * width + px) * 3];
    }
  };
  int32_t width = 0;
  int32_t height = 0;
  std::vector<ShapeCall> shapes;
  std::vector<DrawCall> draws;
  size_t drawBatches = 0;  // DrawPixelRects calls: one a shown turn
  std::vector<ScreenPoint> moves;
  std::vector<ScreenPoint> captures;
  std::vector<ScreenPoint> beneathQueries;
  std::vector<WindowHandle> activated;
  std::string caption = "Form1";
  bool shown = false;
  std::map<int32_t, CursorImage> cursors;
  int32_t cursor = -1;
  int showCursorCalls = 0;
  std::vector<std::string> boxTexts;
  int pumps = 0;
  std::vector<PixelLayout> layouts;
  std::vector<const uint8_t*> opacities;  // as set, in turn
  std::vector<bool> fullScreenRequests;
  // The window covers the screen: granted at once when asked for; a test
  // clears it to play a window manager that ends full screen by itself.
  std::optional<PixelSize> fullScreen;
  std::vector<uint32_t> escapePolls;  // when the Escape key was asked about
  uint32_t escapeQueryMs = 0;         // how far the clock moves while it is asked

  int32_t OpenBoxCount() const { return static_cast<int32_t>(openBoxes_.size()); }
  std::vector<const DrawCall*> PageDraws() const {
    std::vector<const DrawCall*> page;
    for (const DrawCall& draw : draws)
      if (draw.y == 16 && draw.height == 352) page.push_back(&draw);
    return page;
  }

  ScreenPoint WindowPosition() override { return position; }
  void SetWindowPosition(ScreenPoint topLeft) override {
    position = topLeft;
    moves.push_back(topLeft);
  }
  void SetWindowSize(int32_t w, int32_t h) override {
    width = w;
    height = h;
  }
  void SetWindowShape(const WindowRegion* region, bool redraw) override {
    shapes.push_back({region ? std::optional<WindowRegion>(*region) : std::nullopt, redraw});
    if (redraw) paintPending_ = true;
  }
  void ShowWindow() override {
    shown = true;
    paintPending_ = true;
  }
  void SetCaption(const std::string& text) override { caption = text; }
  void DrawPixels(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* row0,
                  std::ptrdiff_t stride) override {
    DrawCall call{x, y, w, h, {}};
    for (int32_t row = 0; row < h; ++row)
      call.pixels.insert(call.pixels.end(), row0 + row * stride,
                         row0 + row * stride + static_cast<size_t>(w) * 3);
    draws.push_back(std::move(call));
  }
  // Recorded as one draw a rectangle, in the order given.
  void DrawPixelRects(int32_t x, int32_t y, const uint8_t* row0, std::ptrdiff_t stride,
                      const RegionRect* rects, size_t count) override {
    for (size_t i = 0; i < count; ++i) {
      const RegionRect& r = rects[i];
      DrawPixels(x + r.Left, y + r.Top, r.Right - r.Left, r.Bottom - r.Top,
                 row0 + r.Top * stride + r.Left * 3, stride);
    }
    ++drawBatches;
  }
  ScreenPoint PointerPosition() override { return pointer; }
  bool EscapeDown() override {
    escapePolls.push_back(now);
    now += escapeQueryMs;
    return escapeDown;
  }
  bool WindowIsActive() override { return windowActive; }
  bool ThreadHasActiveWindow() override { return threadActive; }
  std::optional<WindowHandle> WindowBeneath(ScreenPoint point) override {
    beneathQueries.push_back(point);
    return windowBeneath;
  }
  void ActivateWindow(WindowHandle window) override { activated.push_back(window); }
  void CaptureScreen(ScreenPoint topLeft, int32_t w, int32_t h, uint8_t* row0,
                     std::ptrdiff_t stride) override {
    captures.push_back(topLeft);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const std::array<uint8_t, 3> colour = screen(topLeft.X + x, topLeft.Y + y);
        std::copy(colour.begin(), colour.end(), row0 + y * stride + static_cast<std::ptrdiff_t>(x) * 3);
      }
  }
  void InstallCursor(int32_t number, const CursorImage& image) override { cursors[number] = image; }
  void SetCursor(int32_t number) override { cursor = number; }
  void ShowCursor() override { ++showCursorCalls; }
  int32_t OpenMessageBox(const std::string& text) override {
    boxTexts.push_back(text);
    openBoxes_[nextBox_] = now + answerAfterMs;
    return nextBox_++;
  }
  bool MessageBoxOpen(int32_t box) override { return openBoxes_.count(box) != 0; }
  void CloseMessageBox(int32_t box) override { openBoxes_.erase(box); }
  uint32_t Milliseconds() override { return now; }
  void PumpEvents(WindowEvents& events) override {
    ++pumps;
    for (auto box = openBoxes_.begin(); box != openBoxes_.end();)
      box = static_cast<int32_t>(now - box->second) >= 0 ? openBoxes_.erase(box) : std::next(box);
    if (paintPending_) {
      paintPending_ = false;
      events.Paint();
    }
    while (!queue.empty() && static_cast<int32_t>(now - queue.front().at) >= 0) {
      auto deliver = std::move(queue.front().deliver);
      queue.pop_front();
      deliver(events);
    }
  }
  std::optional<int32_t> DesktopDotsPerInch() override { return dotsPerInch; }
  bool SetPixelLayout(const PixelLayout& layout) override {
    layouts.push_back(layout);
    paintPending_ = true;
    return true;
  }
  bool SetWindowOpacity(const uint8_t* opacity) override {
    if (!alphaChannel) return opacity == nullptr;
    opacities.push_back(opacity);
    return true;
  }
  bool SetFullScreen(bool on) override {
    fullScreenRequests.push_back(on);
    fullScreen = on ? std::optional<PixelSize>(screenSize) : std::nullopt;
    return true;
  }
  std::optional<PixelSize> FullScreenSize() override { return fullScreen; }
  void WaitForEvents(uint32_t timeoutMs) override {
    if (paintPending_) return;
    uint32_t wake = now + timeoutMs;
    if (!queue.empty() && static_cast<int32_t>(queue.front().at - wake) < 0) wake = queue.front().at;
    for (const auto& [box, answer] : openBoxes_)
      if (static_cast<int32_t>(answer - wake) < 0) wake = answer;
    if (static_cast<int32_t>(wake - now) > 0) now = wake;
  }

 private:
  std::map<int32_t, uint32_t> openBoxes_;  // box -> when it is answered
  int32_t nextBox_ = 1;
  bool paintPending_ = false;
};

}  // namespace washi::testing
