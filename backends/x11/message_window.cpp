/*
 * Shows modal message boxes as plain X windows over the player's form, each drawn once into its
 * own WindowImage and repainted from it. Open loads the font on first use, wraps the text, sizes
 * and centres a box on the owner, draws the text and an OK button, sets window-manager hints and
 * maps the window. Without a font or a window it only prints the text to stderr. Handle takes
 * events from the caller's loop, repaints on Expose, and closes a box on the close protocol,
 * Return, keypad Enter, space, Escape, or a left-button release over the button.
 */
#include "backends/x11/message_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fonts/japanese_font.h"
#include "format/utf8.h"
#include "backends/x11/x11_properties.h"

namespace washi {

namespace {

constexpr int FontPixels = 16;
constexpr int Margin = 24;
constexpr int MinTextWidth = 200;
constexpr int MaxTextWidth = 520;
constexpr int ButtonWidth = 88;
constexpr int ButtonHeight = 28;
constexpr const char* Title = "washi";
// These greys are the grounds passed to BoxFont::Draw as well as fill colours, and its ink
// blending depends on them matching.
constexpr uint8_t BoxGrey = 240;
constexpr uint8_t ButtonGrey = 250;
constexpr uint8_t ButtonFrameGrey = 110;

// Clips to the image, so a rectangle may reach past its edges; Right and Bottom are exclusive.
void FillRect(WindowImage& image, RegionRect rect, uint8_t grey) {
  const unsigned long pixel = image.PixelOf(grey, grey, grey);
  for (int32_t y = std::max(rect.Top, 0); y < std::min(rect.Bottom, image.Height()); ++y)
    for (int32_t x = std::max(rect.Left, 0); x < std::min(rect.Right, image.Width()); ++x)
      image.SetPixel(x, y, pixel);
}

// Four one-pixel strips along the inside of the rectangle's edges.
void FrameRect(WindowImage& image, RegionRect rect, uint8_t grey) {
  FillRect(image, {rect.Left, rect.Top, rect.Right, rect.Top + 1}, grey);
  FillRect(image, {rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, grey);
  FillRect(image, {rect.Left, rect.Top, rect.Left + 1, rect.Bottom}, grey);
  FillRect(image, {rect.Right - 1, rect.Top, rect.Right, rect.Bottom}, grey);
}

}  // namespace

MessageWindows::MessageWindows(Display* display)
    : display_(display),
      wmProtocols_(XInternAtom(display, "WM_PROTOCOLS", False)),
      wmDeleteWindow_(XInternAtom(display, "WM_DELETE_WINDOW", False)) {}

void MessageWindows::LoadFont() {
  // Finding the font asks fontconfig, which reads its whole configuration
  // first: a cost for the first box, not for every start of the player.
  if (fontTried_) return;
  // This is set before the search, so a failed search is not repeated for later boxes.
  fontTried_ = true;
  const std::string file = FindJapaneseFont();
  if (file.empty()) return;
  font_ = std::make_unique<BoxFont>(file, FontPixels);
  // font_ is non-null only when usable, so later Opens fall back to stderr.
  if (!font_->Loaded()) font_.reset();
}

MessageWindows::~MessageWindows() {
  // display_ is used here, so the connection must outlive this object.
  for (Box& box : boxes_) XDestroyWindow(display_, box.window);
  boxes_.clear();
  if (gc_ != nullptr) XFreeGC(display_, gc_);
  XFlush(display_);
}

// Builds lines one UTF-8 character at a time, measuring each candidate line, so no character is
// ever split.
std::vector<std::string> MessageWindows::WrapLines(const std::string& text, int maxWidth) const {
  std::vector<std::string> lines;
  std::string line;
  auto width = [&](const std::string& s) { return font_->Width(s); };
  // Japanese text has no spaces to break at: lines break between any two
  // characters. English words are kept whole where a line has a space.
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      ++i;
      continue;
    }
    size_t end = i;
    // Only the new value of `end` is wanted here, to know the character's byte length.
    DecodeUtf8(text, end);
    const size_t length = end - i;
    const std::string next = line + text.substr(i, length);
    // The first character of a line always goes in, even when wider than maxWidth, so no line is
    // left empty by wrapping.
    if (!line.empty() && width(next) > maxWidth) {
      const size_t space = line.rfind(' ');
      // When "see the big do" overflows at "g", the line breaks at its last space: "see the big"
      // is pushed and "dog" carries on.
      if (space != std::string::npos && space > 0 && text[i] != ' ') {
        lines.push_back(line.substr(0, space));
        line = line.substr(space + 1) + text.substr(i, length);
      } else {
        lines.push_back(line);
        // A space that overflows is dropped rather than starting the next line.
        line = text[i] == ' ' ? std::string() : text.substr(i, length);
      }
    } else {
      line = next;
    }
    i += length;
  }
  // The last line is always pushed, so empty text gives one empty line and a trailing newline an
  // empty last line.
  lines.push_back(line);
  return lines;
}

int32_t MessageWindows::Open(Window owner, ScreenPoint ownerTopLeft, PixelSize ownerSize,
                             const std::string& text) {
  const int32_t id = nextId_++;
  LoadFont();
  if (font_ == nullptr) {
    std::fprintf(stderr, "washi: (no Japanese font for the message box) %s\n", text.c_str());
    return id;
  }
  const std::vector<std::string> lines = WrapLines(text, MaxTextWidth);
  // A short message still gets a box 200 + 2*24 = 248 pixels wide.
  int textWidth = MinTextWidth;
  for (const std::string& line : lines) textWidth = std::max(textWidth, font_->Width(line));
  const int lineHeight = font_->LineSkip();
  const int width = textWidth + 2 * Margin;
  // With two lines at a line skip of 19: 24 + 38 + 24 + 28 + 12 = 126 pixels.
  const int height =
      Margin + static_cast<int>(lines.size()) * lineHeight + Margin + ButtonHeight + Margin / 2;

  const int screen = DefaultScreen(display_);
  Box box;
  box.id = id;
  // A box larger than the owner gets a negative offset and stands out past the owner's edges.
  const int left = ownerTopLeft.X + (ownerSize.Width - width) / 2;
  const int top = ownerTopLeft.Y + (ownerSize.Height - height) / 2;
  XSetWindowAttributes attributes{};
  attributes.background_pixel = WhitePixel(display_, screen);
  attributes.event_mask =
      ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | FocusChangeMask;
  box.window = XCreateWindow(display_, DefaultRootWindow(display_), left, top, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWEventMask, &attributes);
  box.image = std::make_unique<WindowImage>(display_, DefaultVisual(display_, screen),
                                            DefaultDepth(display_, screen), width, height);
  if (box.window == None || !box.image->Valid()) {
    // A window without a valid image is destroyed, so no blank box is left on screen.
    if (box.window != None) XDestroyWindow(display_, box.window);
    std::fprintf(stderr, "washi: (no message box: no window on the display) %s\n", text.c_str());
    return id;
  }
  // One GC serves every box; all are made on the root with the default depth.
  if (gc_ == nullptr) gc_ = XCreateGC(display_, box.window, 0, nullptr);
  // The button's bottom sits Margin/2 above the box's, matching the Margin/2 added to the height.
  box.button = {(width - ButtonWidth) / 2, height - Margin / 2 - ButtonHeight, (width + ButtonWidth) / 2,
                height - Margin / 2};
  Draw(box, lines, lineHeight);

  XStoreName(display_, box.window, Title);
  XClassHint classHint{const_cast<char*>("washi"), const_cast<char*>("washi")};
  XSetClassHint(display_, box.window, &classHint);
  XSetWMProtocols(display_, box.window, &wmDeleteWindow_, 1);
  XSizeHints sizeHints{};
  // Equal minimum and maximum sizes ask the window manager for a box that cannot be resized.
  sizeHints.flags = PPosition | PMinSize | PMaxSize;
  sizeHints.x = left;
  sizeHints.y = top;
  sizeHints.min_width = sizeHints.max_width = width;
  sizeHints.min_height = sizeHints.max_height = height;
  XSetWMNormalHints(display_, box.window, &sizeHints);
  XWMHints wmHints{};
  wmHints.flags = InputHint;
  wmHints.input = True;
  XSetWMHints(display_, box.window, &wmHints);
  // A dialog of the form's, modal for it.
  XSetTransientForHint(display_, box.window, owner);
  SetAtomProperty(display_, box.window, "_NET_WM_STATE", "_NET_WM_STATE_MODAL");
  SetAtomProperty(display_, box.window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
  SetOwnerProcess(display_, box.window);
  XMapRaised(display_, box.window);
  XFlush(display_);
  // Only boxes that got a window are kept, so IsOpen is false for ids whose box never appeared.
  boxes_.push_back(std::move(box));
  return id;
}

void MessageWindows::Draw(Box& box, const std::vector<std::string>& lines, int lineHeight) {
  WindowImage& image = *box.image;
  FillRect(image, {0, 0, image.Width(), image.Height()}, BoxGrey);
  int y = Margin;
  for (const std::string& line : lines) {
    font_->Draw(image, Margin, y, line, BoxGrey);
    y += lineHeight;
  }
  FillRect(image, box.button, ButtonGrey);
  FrameRect(image, box.button, ButtonFrameGrey);
  const std::string label = "OK";
  const int buttonWidth = box.button.Right - box.button.Left;
  const int buttonHeight = box.button.Bottom - box.button.Top;
  // The label is centred by its measured width and the font's line skip.
  font_->Draw(image, box.button.Left + (buttonWidth - font_->Width(label)) / 2,
              box.button.Top + (buttonHeight - font_->LineSkip()) / 2, label, ButtonGrey);
}

bool MessageWindows::IsOpen(int32_t id) const {
  return std::any_of(boxes_.begin(), boxes_.end(), [id](const Box& box) { return box.id == id; });
}

void MessageWindows::Close(int32_t id) {
  const auto box = std::find_if(boxes_.begin(), boxes_.end(), [id](const Box& b) { return b.id == id; });
  // An unknown or already closed id does nothing.
  if (box == boxes_.end()) return;
  XDestroyWindow(display_, box->window);
  XFlush(display_);
  boxes_.erase(box);
}

MessageWindows::Box* MessageWindows::Find(Window window) {
  for (Box& box : boxes_)
    if (box.window == window) return &box;
  return nullptr;
}

bool MessageWindows::Owns(unsigned long xWindow) const {
  // Window 0 (None) never matches.
  return xWindow != 0 && std::any_of(boxes_.begin(), boxes_.end(),
                                     [xWindow](const Box& box) { return box.window == xWindow; });
}

// Returns true for any event on a box's window, handled or not, so the caller can pass it by;
// false for all others.
bool MessageWindows::Handle(XEvent& event) {
  Box* box = Find(event.xany.window);
  if (box == nullptr) return false;
  switch (event.type) {
    case Expose:
      // Only the last Expose of a burst repaints, and it sends the whole image rather than the
      // exposed part.
      if (event.xexpose.count == 0) box->image->SendAll(box->window, gc_);
      break;
    case ClientMessage:
      if (event.xclient.message_type == wmProtocols_ &&
          static_cast<Atom>(event.xclient.data.l[0]) == wmDeleteWindow_)
        Close(box->id);
      break;
    case KeyPress: {
      // Index 0 takes the unshifted keysym, so held modifiers do not change which keys close the
      // box.
      const KeySym key = XLookupKeysym(&event.xkey, 0);
      if (key == XK_Return || key == XK_KP_Enter || key == XK_space || key == XK_Escape) Close(box->id);
      break;
    }
    case ButtonRelease: {
      const RegionRect& button = box->button;
      const int x = event.xbutton.x;
      const int y = event.xbutton.y;
      // Coordinates are relative to the box window; a release inside the button closes it wherever
      // the press began.
      if (event.xbutton.button == Button1 && x >= button.Left && x < button.Right && y >= button.Top &&
          y < button.Bottom)
        Close(box->id);
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace washi
