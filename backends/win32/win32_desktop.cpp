// The desktop around the form: the windows below it, activating one of
// them, the screen's pixels, and the pointer's look over the form.

#include <algorithm>
#include <cstring>

#include "backends/win32/win32_platform.h"

namespace washi {

namespace {

bool Contains(HWND window, POINT point) {
  RECT rect;
  if (!GetWindowRect(window, &rect) || !PtInRect(&rect, point)) return false;
  // A shaped window holds only the points of its shape.
  const HRGN shape = CreateRectRgn(0, 0, 0, 0);
  bool inside = true;
  if (GetWindowRgn(window, shape) != ERROR)
    inside = PtInRegion(shape, point.x - rect.left, point.y - rect.top) != 0;
  DeleteObject(shape);
  return inside;
}

}  // namespace

std::optional<WindowHandle> Win32Platform::WindowBeneath(ScreenPoint point) {
  // The top-level windows after ours in the z-order lie below it; the first
  // one shown there that holds the point is the one the reader sees through
  // the form.
  const POINT at{point.X, point.Y};
  for (HWND window = GetWindow(window_, GW_HWNDNEXT); window != nullptr;
       window = GetWindow(window, GW_HWNDNEXT)) {
    if (!IsWindowVisible(window) || IsIconic(window) || !Contains(window, at)) continue;
    const HWND root = GetAncestor(window, GA_ROOT);
    if (root == window_) continue;
    return static_cast<WindowHandle>(reinterpret_cast<intptr_t>(root != nullptr ? root : window));
  }
  return std::nullopt;
}

void Win32Platform::ActivateWindow(WindowHandle handle) {
  const auto window = reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
  if (!IsWindow(window) || window == window_) return;
  SetForegroundWindow(window);
}

void Win32Platform::CaptureScreen(ScreenPoint topLeft, int32_t width, int32_t height, uint8_t* row0,
                                  std::ptrdiff_t strideBytes) {
  if (width <= 0 || height <= 0) return;
  if ((width != captureWidth_ || height != captureHeight_) && MakeCaptureSection(width, height)) {
    captureWidth_ = width;
    captureHeight_ = height;
  }
  const bool ready = captureBits_ != nullptr && width == captureWidth_ && height == captureHeight_;
  if (ready) {
    GdiFlush();
    std::memset(captureBits_, 0, static_cast<size_t>(width) * height * 4);
    // Only what lies on the screen is copied: outside it the bitmap stays
    // black, whatever the system would make of it.
    const RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                      GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                      GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    const RECT wanted{topLeft.X, topLeft.Y, topLeft.X + width, topLeft.Y + height};
    RECT part;
    if (IntersectRect(&part, &wanted, &screen)) {
      const HDC screenDc = GetDC(nullptr);
      BitBlt(captureDc_, part.left - topLeft.X, part.top - topLeft.Y, part.right - part.left,
             part.bottom - part.top, screenDc, part.left, part.top, SRCCOPY);
      ReleaseDC(nullptr, screenDc);
      GdiFlush();
    }
  }
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* out = row0 + y * strideBytes;
    if (!ready) {
      std::memset(out, 0, static_cast<size_t>(width) * 3);
      continue;
    }
    const uint8_t* in = captureBits_ + static_cast<size_t>(y) * width * 4;
    for (int32_t x = 0; x < width; ++x, in += 4, out += 3) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
    }
  }
}

void Win32Platform::InstallCursor(int32_t number, const CursorImage& image) {
  if (number < 0 || number >= CursorSlots) return;
  // Two planes a bit a pixel: AND 1 keeps the screen (clear), else XOR
  // gives black (0) or white (1).
  constexpr int rowBytes = CursorImage::Size / 8;
  uint8_t andPlane[CursorImage::Size * rowBytes];
  uint8_t xorPlane[CursorImage::Size * rowBytes] = {};
  std::memset(andPlane, 0xFF, sizeof andPlane);
  for (int y = 0; y < CursorImage::Size; ++y)
    for (int x = 0; x < CursorImage::Size; ++x) {
      const uint8_t pixel = image.Pixels[y * CursorImage::Size + x];
      const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
      if (pixel != CursorImage::Clear) andPlane[y * rowBytes + x / 8] &= static_cast<uint8_t>(~bit);
      if (pixel == CursorImage::White) xorPlane[y * rowBytes + x / 8] |= bit;
    }
  const HCURSOR cursor = CreateCursor(GetModuleHandleW(nullptr), image.HotX, image.HotY, CursorImage::Size,
                                      CursorImage::Size, andPlane, xorPlane);
  if (cursor == nullptr) return;
  if (installed_[number] != nullptr) DestroyCursor(installed_[number]);
  installed_[number] = cursor;
  if (currentCursor_ == number) {
    currentCursor_ = -1;
    SetCursor(number);
  }
}

void Win32Platform::SetCursor(int32_t number) {
  // Asked for on every turn: only a change reaches the system.
  if (number == currentCursor_) return;
  currentCursor_ = number;
  POINT point{};
  if (GetCursorPos(&point) && WindowFromPoint(point) == window_) UpdateCursor();
}

void Win32Platform::UpdateCursor() {
  const int32_t number = currentCursor_;
  const HCURSOR cursor =
      number >= 0 && number < CursorSlots && installed_[number] != nullptr ? installed_[number] : arrow_;
  ::SetCursor(cursor);
}

}  // namespace washi
