// The window's pixels: the bitmap behind the window, what the form draws
// into it, and how it reaches the screen.

#include <cstring>

#include "backends/win32/win32_platform.h"
#include "player/pixel_rows.h"

namespace washi {

namespace {

// A 32-bit top-down DIB section of the size, selected into a memory DC of
// its own; false when the system has no room for it.
bool MakeSection(int32_t width, int32_t height, HDC& dc, HBITMAP& bitmap, HGDIOBJ& old, uint8_t*& bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  HBITMAP made = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (made == nullptr) return false;
  if (dc == nullptr) dc = CreateCompatibleDC(nullptr);
  if (bitmap != nullptr) {
    SelectObject(dc, old);
    DeleteObject(bitmap);
  }
  old = SelectObject(dc, made);
  bitmap = made;
  bits = static_cast<uint8_t*>(pixels);
  return true;
}

}  // namespace

bool Win32Platform::MakeCaptureSection(int32_t width, int32_t height) {
  return MakeSection(width, height, captureDc_, capture_, captureOld_, captureBits_);
}

void Win32Platform::MakeBacking(int32_t width, int32_t height, uint32_t colour) {
  if (!MakeSection(width, height, backingDc_, backing_, backingOld_, backingBits_)) {
    // Keep drawing into the old bitmap: the window shows what fits of it.
    return;
  }
  backingWidth_ = width;
  backingHeight_ = height;
  auto* pixels = reinterpret_cast<uint32_t*>(backingBits_);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) pixels[i] = colour;
}

bool Win32Platform::CopyToBacking(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                                  std::ptrdiff_t strideBytes, RECT& shown) {
  const int32_t scale = layout_.Scale;
  const int32_t left = layout_.Origin.X + x * scale;
  const int32_t top = layout_.Origin.Y + y * scale;
  const RECT wanted{left, top, left + width * scale, top + height * scale};
  const RECT whole{0, 0, backingWidth_, backingHeight_};
  if (!IntersectRect(&shown, &wanted, &whole)) return false;
  const size_t pitch = static_cast<size_t>(backingWidth_) * 4;
  const int32_t shownWidth = shown.right - shown.left;
  if (scale == 1) {
    for (int32_t row = shown.top; row < shown.bottom; ++row) {
      const uint8_t* in =
          row0 + (row - top) * strideBytes + static_cast<std::ptrdiff_t>(shown.left - left) * 3;
      ExpandBgrToBgrx(in, backingBits_ + row * pitch + static_cast<size_t>(shown.left) * 4, shownWidth);
    }
    return true;
  }
  int32_t lastSourceRow = -1;
  for (int32_t row = shown.top; row < shown.bottom; ++row) {
    uint8_t* out = backingBits_ + row * pitch + static_cast<size_t>(shown.left) * 4;
    const int32_t sourceRow = (row - top) / scale;
    // The rows of one square are alike: the first is made, the rest copied.
    if (sourceRow == lastSourceRow) {
      std::memcpy(out, out - pitch, static_cast<size_t>(shownWidth) * 4);
      continue;
    }
    lastSourceRow = sourceRow;
    const uint8_t* source = row0 + static_cast<std::ptrdiff_t>(sourceRow) * strideBytes;
    for (int32_t column = shown.left; column < shown.right; ++column, out += 4) {
      const uint8_t* in = source + static_cast<std::ptrdiff_t>((column - left) / scale) * 3;
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      out[3] = 0;
    }
  }
  return true;
}

void Win32Platform::ShowBacking(const RECT& rect) {
  const HDC dc = GetDC(window_);
  BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, backingDc_, rect.left,
         rect.top, SRCCOPY);
  ReleaseDC(window_, dc);
}

void Win32Platform::DrawPixels(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* row0,
                               std::ptrdiff_t strideBytes) {
  const RegionRect whole{0, 0, width, height};
  DrawPixelRects(x, y, row0, strideBytes, &whole, 1);
}

void Win32Platform::DrawPixelRects(int32_t x, int32_t y, const uint8_t* row0, std::ptrdiff_t strideBytes,
                                   const RegionRect* rects, size_t count) {
  if (backingBits_ == nullptr) return;
  GdiFlush();  // the bitmap is written directly: GDI must be done with it
  const HDC dc = GetDC(window_);
  for (size_t i = 0; i < count; ++i) {
    const RegionRect& r = rects[i];
    RECT shown;
    if (!CopyToBacking(x + r.Left, y + r.Top, r.Right - r.Left, r.Bottom - r.Top,
                       row0 + r.Top * strideBytes + static_cast<std::ptrdiff_t>(r.Left) * 3, strideBytes,
                       shown))
      continue;
    BitBlt(dc, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top, backingDc_,
           shown.left, shown.top, SRCCOPY);
  }
  ReleaseDC(window_, dc);
}

bool Win32Platform::SetPixelLayout(const PixelLayout& layout) {
  if (layout.Scale < 1) return false;
  layout_ = layout;
  // Whatever the new layout leaves undrawn is black; the form paints the
  // rest.
  GdiFlush();
  std::memset(backingBits_, 0, static_cast<size_t>(backingWidth_) * backingHeight_ * 4);
  paintPending_ = true;
  return true;
}

}  // namespace washi
