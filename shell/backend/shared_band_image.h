#pragma once

// A band of the screen read through shared memory (MIT-SHM): the X server
// writes the pixels straight into our memory, where XGetImage would send a
// megabyte down the socket for Xlib to copy and copy again.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace washi {

class SharedBandImage {
 public:
  // An image `width` pixels wide and at most `rows` high, in the root
  // window's format; unusable (Usable() false) when the display is not
  // local or refuses the segment, and the caller reads the plain way.
  SharedBandImage(Display* display, int width, int rows);
  ~SharedBandImage();
  SharedBandImage(const SharedBandImage&) = delete;
  SharedBandImage& operator=(const SharedBandImage&) = delete;

  bool Usable() const { return image_ != nullptr; }
  int Width() const { return width_; }
  // The root window's pixels at (x, y), Width() by `rows` of them; nullptr
  // when X refused (the band does not lie on the screen). Call within an
  // error trap; the image is valid until the next call.
  const XImage* Read(Window root, int x, int y, int rows);

 private:
  void Release();

  Display* display_;
  int width_;
  int rows_;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
  bool attached_ = false;
};

}  // namespace washi
