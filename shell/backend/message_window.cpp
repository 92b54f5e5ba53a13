/*
 * Shows message boxes, each in its own hidden SDL window that is drawn once onto its window
 * surface and only then shown, modal for its owner. Open hands out a fresh id whether or not a box
 * appears, and IsOpen tells the caller when that id has been answered. The event pump passes every
 * SDL event to Handle, which matches it to a box by SDL window id, claims it, and closes the box
 * on the OK button, a closing key or the window's close. Owns matches X window ids for checks of
 * which window is active. The font is looked up at most once for each object.
 */
#include "shell/backend/message_window.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>

#include "fonts/japanese_font.h"
#include "format/utf8.h"

namespace washi {

namespace {

constexpr int FontPixels = 16;
constexpr int Margin = 24;
// The text area is never narrower than MinTextWidth, even for a short message; lines wrap at
// MaxTextWidth.
constexpr int MinTextWidth = 200;
constexpr int MaxTextWidth = 520;
constexpr int ButtonWidth = 88;
constexpr int ButtonHeight = 28;
constexpr const char* Title = "washi";

void FillRect(SDL_Surface* surface, SDL_Rect rect, Uint8 grey) {
  SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, grey, grey, grey));
}

// A one-pixel outline, drawn as four strips along the inside edges of `rect`.
void FrameRect(SDL_Surface* surface, SDL_Rect rect, Uint8 grey) {
  FillRect(surface, {rect.x, rect.y, rect.w, 1}, grey);
  FillRect(surface, {rect.x, rect.y + rect.h - 1, rect.w, 1}, grey);
  FillRect(surface, {rect.x, rect.y, 1, rect.h}, grey);
  FillRect(surface, {rect.x + rect.w - 1, rect.y, 1, rect.h}, grey);
}

}  // namespace

MessageWindows::MessageWindows() = default;

void MessageWindows::LoadFont() {
  // Finding the font asks fontconfig, which reads its whole configuration
  // first: a cost for the first box, not for every start of the player.
  if (fontTried_) return;
  // Set before the search, so a missing or unloadable font is not looked for again: later boxes go
  // straight to standard error.
  fontTried_ = true;
  const std::string file = FindJapaneseFont();
  if (file.empty()) return;
  font_ = std::make_unique<BoxFont>(file, FontPixels);
  if (!font_->Loaded()) font_.reset();
}

MessageWindows::~MessageWindows() {
  for (Box& box : boxes_) SDL_DestroyWindow(box.window);
}

// Needs font_ to be loaded; Open calls this only after checking that it is.
std::vector<std::string> MessageWindows::WrapLines(const std::string& text, int maxWidth) const {
  std::vector<std::string> lines;
  std::string line;
  auto width = [&](const std::string& s) { return font_->Width(s); };
  // Japanese text has no spaces to break at: lines break between any two
  // characters.
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      ++i;
      continue;
    }
    size_t end = i;
    // DecodeUtf8 moves `end` past the character at `i`, so a character's bytes always stay
    // together on one line.
    DecodeUtf8(text, end);
    const size_t length = end - i;
    const std::string next = line + text.substr(i, length);
    // A character that starts a line stays there even if it is wider than maxWidth, so every line
    // holds at least one character.
    if (!line.empty() && width(next) > maxWidth) {
      lines.push_back(line);
      line = text.substr(i, length);
    } else {
      line = next;
    }
    i += length;
  }
  // The last line is kept even when empty: empty text gives one empty line, and text ending in
  // '\n' gives a trailing blank one.
  lines.push_back(line);
  return lines;
}

int32_t MessageWindows::Open(SDL_Window* owner, const std::string& text) {
  // Taken before anything can fail, so a box that never appears still has its own id, which IsOpen
  // reports as closed at once.
  const int32_t id = nextId_++;
  LoadFont();
  if (font_ == nullptr) {
    std::fprintf(stderr, "washi: (no Japanese font for the message box) %s\n", text.c_str());
    return id;
  }
  const std::vector<std::string> lines = WrapLines(text, MaxTextWidth);
  int textWidth = MinTextWidth;
  for (const std::string& line : lines) textWidth = std::max(textWidth, font_->Width(line));
  const int lineHeight = font_->LineSkip();
  const int width = textWidth + 2 * Margin;
  // With a LineSkip of 20 and two lines: 24 + 40 + 24 + 28 + 12 = 128 pixels.
  const int height =
      Margin + static_cast<int>(lines.size()) * lineHeight + Margin + ButtonHeight + Margin / 2;

  int ownerX = 0;
  int ownerY = 0;
  int ownerWidth = width;
  int ownerHeight = height;
  SDL_GetWindowPosition(owner, &ownerX, &ownerY);
  SDL_GetWindowSize(owner, &ownerWidth, &ownerHeight);
  Box box;
  box.id = id;
  // Centred over the owner: an owner 800 wide and the widest box, 520 + 48 = 568, give an x of
  // ownerX + 116.
  box.window = SDL_CreateWindow(Title, ownerX + (ownerWidth - width) / 2, ownerY + (ownerHeight - height) / 2,
                                width, height, SDL_WINDOW_HIDDEN);
  if (box.window == nullptr) {
    std::fprintf(stderr, "washi: (no message box: %s) %s\n", SDL_GetError(), text.c_str());
    return id;
  }
  box.windowId = SDL_GetWindowID(box.window);
  // Centred across the box, with its bottom edge Margin / 2 above the window's bottom.
  box.button = {(width - ButtonWidth) / 2, height - Margin / 2 - ButtonHeight, ButtonWidth, ButtonHeight};
  Draw(box, lines, lineHeight);
  // The X window may be made anew with the surface: take its id after.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(box.window, &info) && info.subsystem == SDL_SYSWM_X11)
    box.xWindow = info.info.x11.window;
  // Made modal and shown only after drawing, so the first frame already shows the text.
  SDL_SetWindowModalFor(box.window, owner);
  SDL_ShowWindow(box.window);
  SDL_RaiseWindow(box.window);
  boxes_.push_back(box);
  return id;
}

void MessageWindows::Draw(Box& box, const std::vector<std::string>& lines, int lineHeight) {
  SDL_Surface* surface = SDL_GetWindowSurface(box.window);
  if (surface == nullptr) return;
  FillRect(surface, {0, 0, surface->w, surface->h}, 240);
  int y = Margin;
  for (const std::string& line : lines) {
    font_->Draw(surface, Margin, y, line);
    y += lineHeight;
  }
  FillRect(surface, box.button, 250);
  FrameRect(surface, box.button, 110);
  const std::string label = "OK";
  font_->Draw(surface, box.button.x + (box.button.w - font_->Width(label)) / 2,
              box.button.y + (box.button.h - font_->LineSkip()) / 2, label);
  SDL_UpdateWindowSurface(box.window);
}

bool MessageWindows::IsOpen(int32_t id) const {
  return std::any_of(boxes_.begin(), boxes_.end(), [id](const Box& box) { return box.id == id; });
}

void MessageWindows::Close(int32_t id) {
  const auto box = std::find_if(boxes_.begin(), boxes_.end(), [id](const Box& b) { return b.id == id; });
  if (box == boxes_.end()) return;
  SDL_DestroyWindow(box->window);
  // Erasing invalidates pointers to other boxes; Handle touches no box after calling Close.
  boxes_.erase(box);
}

MessageWindows::Box* MessageWindows::Find(uint32_t windowId) {
  for (Box& box : boxes_)
    if (box.windowId == windowId) return &box;
  return nullptr;
}

bool MessageWindows::Owns(unsigned long xWindow) const {
  return xWindow != 0 && std::any_of(boxes_.begin(), boxes_.end(),
                                     [xWindow](const Box& box) { return box.xWindow == xWindow; });
}

// Every event of a box is claimed, key releases and motion included, so none of them reaches the
// form.
bool MessageWindows::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (Box* box = Find(event.window.windowID)) {
        // The surface still holds the drawing made in Open, so an exposure only sends it again.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) SDL_UpdateWindowSurface(box->window);
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) Close(box->id);
        return true;
      }
      return false;
    case SDL_KEYDOWN:
      if (Box* box = Find(event.key.windowID)) {
        const SDL_Keycode key = event.key.keysym.sym;
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE)
          Close(box->id);
        return true;
      }
      return false;
    case SDL_KEYUP:
      return Find(event.key.windowID) != nullptr;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (Box* box = Find(event.button.windowID)) {
        const SDL_Point point{event.button.x, event.button.y};
        // A press is claimed but does nothing: only a left release inside the button closes the
        // box.
        if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT &&
            SDL_PointInRect(&point, &box->button)) {
          Close(box->id);
        }
        return true;
      }
      return false;
    case SDL_MOUSEMOTION:
      return Find(event.motion.windowID) != nullptr;
    default:
      return false;
  }
}

}  // namespace washi
