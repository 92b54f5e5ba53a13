#include "player/scaled_platform.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "player/window_geometry.h"
#include "player/window_scale.h"

namespace washi {

namespace {

// Rounds towards minus infinity: a window pixel left of or above the form's
// origin belongs to the square before it, not to square 0.
int32_t FloorDivide(int32_t value, int32_t divisor) {
  const int32_t quotient = value / divisor;
  return quotient * divisor > value ? quotient - 1 : quotient;
}

// Full screen only the page and its title strip show.
constexpr RegionRect FullScreenPart{0, 0, PageColumns, PageBottom};

// `rect` moved by (dx, dy) and cut to the full-screen part, moved back;
// false when nothing of it is left.
bool ClipToFullScreenPart(RegionRect& rect, int32_t dx, int32_t dy) {
  rect.Left = std::max(rect.Left, FullScreenPart.Left - dx);
  rect.Top = std::max(rect.Top, FullScreenPart.Top - dy);
  rect.Right = std::min(rect.Right, FullScreenPart.Right - dx);
  rect.Bottom = std::min(rect.Bottom, FullScreenPart.Bottom - dy);
  return rect.Left < rect.Right && rect.Top < rect.Bottom;
}

}  // namespace

// The form's events, with the window's pixels turned into the form's and
// F11 taken out.
class ScaledPlatform::EventMapper final : public WindowEvents {
 public:
  EventMapper(ScaledPlatform& owner, WindowEvents& form) : owner_(owner), form_(form) {}

  void MouseDown(MouseButton button, int32_t x, int32_t y) override {
    const ScreenPoint at = owner_.ToForm({x, y});
    // The black around a full-screen page is nobody's: a press there would
    // otherwise reach the shadow's rule and wake a window no one can see.
    if (owner_.FullScreen() && (at.X < FullScreenPart.Left || at.Y < FullScreenPart.Top ||
                                at.X >= FullScreenPart.Right || at.Y >= FullScreenPart.Bottom))
      return;
    form_.MouseDown(button, at.X, at.Y);
  }
  void MouseMove(int32_t x, int32_t y) override {
    const ScreenPoint at = owner_.ToForm({x, y});
    form_.MouseMove(at.X, at.Y);
  }
  void MouseUp(MouseButton button, int32_t x, int32_t y) override {
    const ScreenPoint at = owner_.ToForm({x, y});
    form_.MouseUp(button, at.X, at.Y);
  }
  void Paint() override { form_.Paint(); }
  void CloseRequested() override { form_.CloseRequested(); }
  void KeyDown(const KeyStroke& stroke) override {
    if (stroke.Pressed != Key::F11) {
      form_.KeyDown(stroke);
    } else if (!stroke.Repeat) {
      owner_.ToggleFullScreen();
    }
  }
  void KeyUp(const KeyStroke& stroke) override {
    if (stroke.Pressed != Key::F11) form_.KeyUp(stroke);
  }
  void MouseWheel(int32_t notches) override { form_.MouseWheel(notches); }

 private:
  ScaledPlatform& owner_;
  WindowEvents& form_;
};

ScaledPlatform::ScaledPlatform(Platform& screen, int32_t scale)
    : screen_(screen), scale_(scale), layout_{scale, {}} {
  if (scale < SmallestScale || scale > LargestScale)
    throw std::invalid_argument("the window's scale " + std::to_string(scale) + " is not from " +
                                std::to_string(SmallestScale) + " to " + std::to_string(LargestScale));
  formPosition_ = screen_.WindowPosition();
  screenPosition_ = formPosition_;
  // At scale 1 the window is drawn as it always was: nothing to set.
  if (scale_ == 1) return;
  if (!screen_.SetPixelLayout(layout_))
    throw std::invalid_argument("this desktop cannot draw the window at scale " + std::to_string(scale));
  screenPosition_ = {formPosition_.X * scale_, formPosition_.Y * scale_};
  screen_.SetWindowPosition(screenPosition_);
  // Room for a capture of the whole window, made before a scene plays.
  captured_.resize(static_cast<size_t>(WindowWidth) * scale_ * WindowHeight * scale_ * 3);
}

ScreenPoint ScaledPlatform::ScreenWindowPosition() {
  const ScreenPoint onScreen = screen_.WindowPosition();
  // Full screen the window stands at the screen's corner for a while; the
  // form's window keeps its place for when it comes back.
  if (!fullScreen_ && !(onScreen == screenPosition_)) {
    screenPosition_ = onScreen;
    formPosition_ = {FloorDivide(onScreen.X, scale_), FloorDivide(onScreen.Y, scale_)};
  }
  return onScreen;
}

ScreenPoint ScaledPlatform::WindowPosition() {
  ScreenWindowPosition();
  return formPosition_;
}

void ScaledPlatform::SetWindowPosition(ScreenPoint topLeft) {
  // A drag on a full-screen title strip has no window to move.
  if (fullScreen_) return;
  formPosition_ = topLeft;
  screenPosition_ = {topLeft.X * scale_, topLeft.Y * scale_};
  screen_.SetWindowPosition(screenPosition_);
}

void ScaledPlatform::SetWindowSize(int32_t width, int32_t height) {
  formSize_ = {width, height};
  if (!fullScreen_) screen_.SetWindowSize(width * scale_, height * scale_);
}

void ScaledPlatform::SetWindowShape(const WindowRegion* region, bool redraw) {
  if (region != nullptr) {
    formShape_ = *region;
  } else {
    formShape_.reset();
  }
  shaped_ = true;
  ApplyShape(redraw);
}

void ScaledPlatform::ApplyShape(bool redraw) {
  // Full screen the window is a plain rectangle of black with the page on it.
  if (fullScreen_ || !formShape_) {
    screen_.SetWindowShape(nullptr, redraw);
    return;
  }
  if (scale_ == 1) {
    screen_.SetWindowShape(&*formShape_, redraw);
    return;
  }
  scaledShape_.clear();
  for (const RegionRect& rect : *formShape_)
    scaledShape_.push_back(
        {rect.Left * scale_, rect.Top * scale_, rect.Right * scale_, rect.Bottom * scale_});
  screen_.SetWindowShape(&scaledShape_, redraw);
}

bool ScaledPlatform::SetWindowOpacity(const uint8_t* opacity) {
  const bool can = screen_.SetWindowOpacity(opacity);
  if (can) formOpacity_ = opacity;
  if (fullScreen_) screen_.SetWindowOpacity(nullptr);
  return can;
}

void ScaledPlatform::DrawPixels(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                                std::ptrdiff_t strideBytes) {
  if (!fullScreen_) {
    screen_.DrawPixels(x, y, width, height, row0, strideBytes);
    return;
  }
  const RegionRect whole{0, 0, width, height};
  DrawPixelRects(x, y, row0, strideBytes, &whole, 1);
}

void ScaledPlatform::DrawPixelRects(int32_t x, int32_t y, const uint8_t* row0, std::ptrdiff_t strideBytes,
                                    const RegionRect* rects, size_t count) {
  if (!fullScreen_) {
    screen_.DrawPixelRects(x, y, row0, strideBytes, rects, count);
    return;
  }
  // Only what lies on the page is drawn; the strips would lie on the black.
  constexpr size_t Batch = 16;
  RegionRect clipped[Batch];
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    RegionRect rect = rects[i];
    if (ClipToFullScreenPart(rect, x, y)) clipped[kept++] = rect;
    if (kept == Batch || (i + 1 == count && kept > 0)) {
      screen_.DrawPixelRects(x, y, row0, strideBytes, clipped, kept);
      kept = 0;
    }
  }
}

ScreenPoint ScaledPlatform::ToForm(ScreenPoint client) const {
  return {FloorDivide(client.X - layout_.Origin.X, layout_.Scale),
          FloorDivide(client.Y - layout_.Origin.Y, layout_.Scale)};
}

ScreenPoint ScaledPlatform::ToFormScreen(ScreenPoint screenPixel) {
  const ScreenPoint window = ScreenWindowPosition();
  const ScreenPoint client = ToForm({screenPixel.X - window.X, screenPixel.Y - window.Y});
  return {formPosition_.X + client.X, formPosition_.Y + client.Y};
}

ScreenPoint ScaledPlatform::PointerPosition() {
  const ScreenPoint onScreen = screen_.PointerPosition();
  if (scale_ == 1 && !fullScreen_) return onScreen;
  lastScreenPointer_ = onScreen;
  lastFormPointer_ = ToFormScreen(onScreen);
  return lastFormPointer_;
}

std::optional<WindowHandle> ScaledPlatform::WindowBeneath(ScreenPoint point) {
  if (fullScreen_) return std::nullopt;
  if (scale_ == 1) return screen_.WindowBeneath(point);
  // The form asks about the pointer it was told of: ask about the very
  // pixel, not the corner of its square.
  if (point == lastFormPointer_) return screen_.WindowBeneath(lastScreenPointer_);
  const ScreenPoint window = ScreenWindowPosition();
  return screen_.WindowBeneath(
      {window.X + (point.X - formPosition_.X) * scale_, window.Y + (point.Y - formPosition_.Y) * scale_});
}

void ScaledPlatform::CaptureScreen(ScreenPoint topLeft, int32_t width, int32_t height, uint8_t* row0,
                                   std::ptrdiff_t strideBytes) {
  if (fullScreen_) {
    for (int32_t y = 0; y < height; ++y)
      std::memset(row0 + y * strideBytes, 0, static_cast<size_t>(width) * 3);
    return;
  }
  if (scale_ == 1) {
    screen_.CaptureScreen(topLeft, width, height, row0, strideBytes);
    return;
  }
  const ScreenPoint window = ScreenWindowPosition();
  const int32_t screenWidth = width * scale_;
  const int32_t screenHeight = height * scale_;
  const std::ptrdiff_t screenStride = static_cast<std::ptrdiff_t>(screenWidth) * 3;
  // The form captures its whole window, for which there is room already.
  captured_.resize(static_cast<size_t>(screenStride) * screenHeight);
  screen_.CaptureScreen(
      {window.X + (topLeft.X - formPosition_.X) * scale_, window.Y + (topLeft.Y - formPosition_.Y) * scale_},
      screenWidth, screenHeight, captured_.data(), screenStride);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = captured_.data() + static_cast<std::ptrdiff_t>(y) * scale_ * screenStride;
    uint8_t* out = row0 + y * strideBytes;
    for (int32_t x = 0; x < width; ++x, in += 3 * scale_, out += 3) std::memcpy(out, in, 3);
  }
}

void ScaledPlatform::PumpEvents(WindowEvents& events) {
  EventMapper mapper(*this, events);
  screen_.PumpEvents(mapper);
  FollowFullScreen();
}

void ScaledPlatform::ToggleFullScreen() {
  screen_.SetFullScreen(!fullScreen_);
}

void ScaledPlatform::FollowFullScreen() {
  const std::optional<PixelSize> size = screen_.FullScreenSize();
  if (size == fullScreen_) return;
  fullScreen_ = size;
  if (size) {
    const int32_t fits = std::min(size->Width / FullScreenPart.Right, size->Height / FullScreenPart.Bottom);
    const int32_t scale = std::max(fits, 1);
    layout_ = {scale,
               {(size->Width - FullScreenPart.Right * scale) / 2,
                (size->Height - FullScreenPart.Bottom * scale) / 2}};
  } else {
    layout_ = {scale_, {}};
    screen_.SetWindowSize(formSize_.Width * scale_, formSize_.Height * scale_);
  }
  screen_.SetPixelLayout(layout_);
  if (shaped_) ApplyShape(false);
  if (formOpacity_ != nullptr) screen_.SetWindowOpacity(size ? nullptr : formOpacity_);
}

}  // namespace washi
