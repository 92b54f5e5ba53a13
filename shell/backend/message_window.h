#pragma once

// The program's own message box: a small window, modal for the form, that
// draws its text with a Japanese font and closes with its OK button, Enter,
// Space or Escape. It is served by the program's own event pump, so the
// form's timers and paint go on while it is open.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/backend/box_font.h"

namespace washi {

class MessageWindows {
 public:
  MessageWindows();
  ~MessageWindows();
  MessageWindows(const MessageWindows&) = delete;
  MessageWindows& operator=(const MessageWindows&) = delete;

  // Opens a box over `owner`. When no box can be drawn (no font, no window)
  // the text goes to standard error and the box counts as answered.
  int32_t Open(SDL_Window* owner, const std::string& text);
  bool IsOpen(int32_t box) const;
  void Close(int32_t box);
  // Handles the event when it concerns a box; false otherwise.
  bool Handle(const SDL_Event& event);
  // Whether `xWindow` is one of the open boxes.
  bool Owns(unsigned long xWindow) const;

 private:
  struct Box {
    int32_t id = 0;
    SDL_Window* window = nullptr;
    uint32_t windowId = 0;
    unsigned long xWindow = 0;
    SDL_Rect button{};
  };

  std::vector<std::string> WrapLines(const std::string& text, int maxWidth) const;
  void Draw(Box& box, const std::vector<std::string>& lines, int lineHeight);
  Box* Find(uint32_t windowId);
  void LoadFont();

  std::unique_ptr<BoxFont> font_;
  bool fontTried_ = false;
  std::vector<Box> boxes_;
  int32_t nextId_ = 1;
};

}  // namespace washi
