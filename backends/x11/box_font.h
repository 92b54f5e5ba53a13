#pragma once

// The message boxes' text: a Japanese font drawn with FreeType straight into
// a box's window image. A box holds a line or two of plain text, so no shaping
// library is needed: characters stand side by side at their advances.

#include <cstdint>
#include <string>

#include "backends/x11/window_image.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace washi {

class BoxFont {
 public:
  // Loads `file` at `pixels` pixels an em; Loaded() tells whether that worked.
  BoxFont(const std::string& file, int pixels);
  ~BoxFont();
  BoxFont(const BoxFont&) = delete;
  BoxFont& operator=(const BoxFont&) = delete;

  bool Loaded() const { return face_ != nullptr; }
  // From one line's top to the next one's.
  int LineSkip() const;
  // The width of a line of UTF-8 text.
  int Width(const std::string& text) const;
  // Draws a line of UTF-8 text in black with its top at (x, y), over a
  // ground of the grey `ground`.
  void Draw(WindowImage& image, int x, int y, const std::string& text, uint8_t ground) const;

 private:
  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;
};

}  // namespace washi
