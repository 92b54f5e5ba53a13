#pragma once

// The program's own message box: a small window, modal for the form, that
// draws its text with a Japanese font and closes with its OK button, Enter,
// Space or Escape. It is served by the program's own event pump, so the
// form's timers and paint go on while it is open.

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/x11/box_font.h"
#include "backends/x11/window_image.h"
#include "player/platform.h"

namespace washi {

class MessageWindows {
 public:
  explicit MessageWindows(Display* display);
  ~MessageWindows();
  MessageWindows(const MessageWindows&) = delete;
  MessageWindows& operator=(const MessageWindows&) = delete;

  // Opens a box centred over the owner's window, which lies at `ownerTopLeft`
  // with `ownerSize`. When no box can be drawn (no font, no window) the text
  // goes to standard error and the box counts as answered.
  int32_t Open(Window owner, ScreenPoint ownerTopLeft, PixelSize ownerSize, const std::string& text);
  bool IsOpen(int32_t box) const;
  void Close(int32_t box);
  // Handles the event when it concerns a box; false otherwise.
  bool Handle(XEvent& event);
  // Whether `xWindow` is one of the open boxes.
  bool Owns(unsigned long xWindow) const;

 private:
  struct Box {
    int32_t id = 0;
    Window window = None;
    std::unique_ptr<WindowImage> image;
    RegionRect button{};
  };

  std::vector<std::string> WrapLines(const std::string& text, int maxWidth) const;
  void Draw(Box& box, const std::vector<std::string>& lines, int lineHeight);
  Box* Find(Window window);
  void LoadFont();

  Display* display_;
  GC gc_ = nullptr;
  Atom wmProtocols_;
  Atom wmDeleteWindow_;
  std::unique_ptr<BoxFont> font_;
  bool fontTried_ = false;
  std::vector<Box> boxes_;
  int32_t nextId_ = 1;
};

}  // namespace washi
