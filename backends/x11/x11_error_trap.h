#pragma once

#include <X11/Xlib.h>

namespace washi {

// Calls on other programs' windows can fail at any moment (the window has
// just gone away). Xlib's default answer to an error is to end the program;
// within a trap the error is only noted.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    caught_ = false;
    previous_ = XSetErrorHandler(&Note);
  }
  ~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  bool Failed() {
    XSync(display_, False);
    return caught_;
  }

 private:
  static int Note(Display*, XErrorEvent*) {
    caught_ = true;
    return 0;
  }

  static inline bool caught_ = false;
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

}  // namespace washi
