#include "backends/x11/window_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>

#include "backends/x11/x11_error_trap.h"

namespace washi {

namespace {

// A colour component scaled into the bits of `mask`.
unsigned long Scaled(uint8_t value, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  int bits = 0;
  while (((mask >> (shift + bits)) & 1) != 0) ++bits;
  const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8)
                                         : static_cast<unsigned long>(value) >> (8 - bits);
  return scaled << shift;
}

}  // namespace

WindowImage::WindowImage(Display* display, Visual* visual, int depth, int32_t width, int32_t height,
                         Memory memory)
    : display_(display), width_(width), height_(height) {
  if (width <= 0 || height <= 0) return;
  const auto w = static_cast<unsigned>(width);
  const auto h = static_cast<unsigned>(height);
  if (XShmQueryExtension(display)) {
    image_ =
        XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment_, w, h);
    if (image_ != nullptr) {
      // Readable and writable by this user only: the X server attaches it
      // on the strength of our credentials.
      segment_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * h, IPC_CREAT | 0600);
      void* address = segment_.shmid >= 0 ? shmat(segment_.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
      // Marked for removal at once, so that no segment outlives the
      // program, however it ends.
      if (segment_.shmid >= 0) shmctl(segment_.shmid, IPC_RMID, nullptr);
      if (address != reinterpret_cast<void*>(-1)) {
        segment_.shmaddr = image_->data = static_cast<char*>(address);
        // Written by the server when a band of the screen is read into it.
        segment_.readOnly = False;
        // A display on another machine cannot reach our memory.
        ErrorTrap trap(display_);
        shared_ = XShmAttach(display_, &segment_) != 0 && !trap.Failed();
      }
      if (!shared_) Release();
    }
  }
  if (image_ == nullptr && memory == Memory::SharedOrOwn) {
    image_ = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr, w, h, 32, 0);
    if (image_ == nullptr) return;
    image_->data = static_cast<char*>(std::calloc(static_cast<size_t>(image_->bytes_per_line), h));
    if (image_->data == nullptr) {
      XDestroyImage(image_);
      image_ = nullptr;
      return;
    }
  }
  if (image_ == nullptr) return;
  plain_ = image_->bits_per_pixel == 32 && image_->byte_order == LSBFirst && image_->red_mask == 0xFF0000 &&
           image_->green_mask == 0xFF00 && image_->blue_mask == 0xFF;
}

WindowImage::~WindowImage() {
  Release();
}

void WindowImage::Release() {
  if (shared_) {
    XShmDetach(display_, &segment_);
    XSync(display_, False);
    shared_ = false;
  }
  if (segment_.shmaddr != nullptr) {
    shmdt(segment_.shmaddr);
    segment_.shmaddr = nullptr;
    // The pixels were never Xlib's to free.
    if (image_ != nullptr) image_->data = nullptr;
  }
  if (image_ != nullptr) {
    XDestroyImage(image_);
    image_ = nullptr;
  }
}

unsigned long WindowImage::PixelOf(uint8_t red, uint8_t green, uint8_t blue) const {
  return Scaled(red, image_->red_mask) | Scaled(green, image_->green_mask) | Scaled(blue, image_->blue_mask);
}

void WindowImage::Fill(unsigned long pixel) {
  if (plain_) {
    const auto value = static_cast<uint32_t>(pixel);
    for (int32_t y = 0; y < height_; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(Row(y));
      for (int32_t x = 0; x < width_; ++x) row[x] = value;
    }
    return;
  }
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x) XPutPixel(image_, x, y, pixel);
}

const XImage* WindowImage::ReadShared(Drawable drawable, int32_t x, int32_t y, int32_t rows) {
  if (!shared_ || rows <= 0 || rows > height_) return nullptr;
  // Fewer rows fill the top of the image: the rows' stride stays the same.
  image_->height = rows;
  return XShmGetImage(display_, drawable, image_, x, y, AllPlanes) != 0 ? image_ : nullptr;
}

void WindowImage::Send(Window window, GC gc, const RegionRect* rects, int count) {
  if (image_ == nullptr) return;
  for (int i = 0; i < count; ++i) {
    const RegionRect& r = rects[i];
    const int left = r.Left < 0 ? 0 : r.Left;
    const int top = r.Top < 0 ? 0 : r.Top;
    const int right = r.Right > width_ ? width_ : r.Right;
    const int bottom = r.Bottom > height_ ? height_ : r.Bottom;
    if (left >= right || top >= bottom) continue;
    const auto w = static_cast<unsigned>(right - left);
    const auto h = static_cast<unsigned>(bottom - top);
    if (shared_) {
      XShmPutImage(display_, window, gc, image_, left, top, left, top, w, h, False);
    } else {
      XPutImage(display_, window, gc, image_, left, top, left, top, w, h);
    }
  }
  // Over the socket the pixels are copied as the request is made; in shared
  // memory the server reads them later, and must be done before they change.
  if (shared_) {
    XSync(display_, False);
  } else {
    XFlush(display_);
  }
}

}  // namespace washi
