#pragma once

// Pixels on our side of the X connection: a window's, which the program
// draws into and sends rectangles of to the window, or a band of the screen
// read back. Through shared memory where the display allows it (the server
// reads and writes them where they lie), over the socket otherwise (a
// display on another machine).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>

#include "player/platform.h"

namespace washi {

class WindowImage {
 public:
  enum class Memory : uint8_t { SharedOrOwn, SharedOnly };
  // Fails (Valid() false) when not even memory for the image is had, or,
  // with SharedOnly, when the display cannot share it.
  WindowImage(Display* display, Visual* visual, int depth, int32_t width, int32_t height,
              Memory memory = Memory::SharedOrOwn);
  ~WindowImage();
  WindowImage(const WindowImage&) = delete;
  WindowImage& operator=(const WindowImage&) = delete;

  bool Valid() const { return image_ != nullptr; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Whether a pixel is 32 bits in memory with blue in its lowest byte and
  // red in its third, so that rows may be written as such; otherwise pixels
  // go through SetPixel.
  bool Plain() const { return plain_; }
  uint8_t* Row(int32_t y) { return reinterpret_cast<uint8_t*>(image_->data) + y * image_->bytes_per_line; }
  int32_t Pitch() const { return image_->bytes_per_line; }
  // The pixel value of a colour in the image's format; its alpha, where it
  // has one, is left to the caller.
  unsigned long PixelOf(uint8_t red, uint8_t green, uint8_t blue) const;
  void SetPixel(int32_t x, int32_t y, unsigned long pixel) { XPutPixel(image_, x, y, pixel); }
  void Fill(unsigned long pixel);
  // Sends the rectangles to the window's (0, 0) and waits until the server
  // has them, so that the next drawing cannot reach them half-read.
  void Send(Window window, GC gc, const RegionRect* rects, int count);
  void SendAll(Window window, GC gc) {
    const RegionRect whole{0, 0, width_, height_};
    Send(window, gc, &whole, 1);
  }
  // A shared image's top `rows` rows read from `drawable` at (x, y); nullptr
  // when X refused (the band does not lie on it). Call within an error trap.
  const XImage* ReadShared(Drawable drawable, int32_t x, int32_t y, int32_t rows);

 private:
  void Release();

  Display* display_;
  int32_t width_;
  int32_t height_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool shared_ = false;
  bool plain_ = false;
};

}  // namespace washi
