/*
 * Measures and draws single lines of UTF-8 text with FreeType into a window image. The constructor
 * sets up a library and a face at a pixel size, and any failure leaves face_ null; LineSkip and
 * Width then return 0 and Draw does nothing. Width and Draw both walk the code points and add
 * glyph advances in 26.6 fixed point. Draw darkens the given ground grey by each glyph's coverage,
 * so text looks right only over a ground of that grey.
 */
#include "backends/x11/box_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>

#include "format/utf8.h"

namespace washi {

namespace {

// The code points of a UTF-8 text; a byte that starts no valid sequence
// stands for itself, so that damaged text still shows something.
template <typename Visit>
void ForEachCodePoint(const std::string& text, Visit visit) {
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // DecodeUtf8 must move `at` past what it read, or this loop never ends.
    const char32_t code = DecodeUtf8(text, at);
    // An invalid sequence stands for its lead byte, so a lone 0xE9 byte is drawn as U+00E9.
    visit(code == InvalidCharacter ? uint32_t{lead} : static_cast<uint32_t>(code));
  }
}

// Rounds 26.6 fixed point up to whole pixels: 640 (10 px) stays 10, 641 becomes 11.
int Pixels(FT_Pos value) {
  return static_cast<int>((value + 63) >> 6);
}

}  // namespace

BoxFont::BoxFont(const std::string& file, int pixels) {
  if (FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    return;
  }
  // The library stays set up here, and the destructor frees it.
  if (FT_New_Face(library_, file.c_str(), 0, &face_) != 0) {
    face_ = nullptr;
    return;
  }
  if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels)) != 0) {
    FT_Done_Face(face_);
    face_ = nullptr;
  }
}

BoxFont::~BoxFont() {
  if (face_ != nullptr) FT_Done_Face(face_);
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

int BoxFont::LineSkip() const {
  return face_ != nullptr ? Pixels(face_->size->metrics.height) : 0;
}

int BoxFont::Width(const std::string& text) const {
  if (face_ == nullptr) return 0;
  FT_Pos width = 0;
  ForEachCodePoint(text, [&](uint32_t code) {
    if (FT_Load_Char(face_, code, FT_LOAD_DEFAULT) == 0) width += face_->glyph->advance.x;
  });
  return Pixels(width);
}

void BoxFont::Draw(WindowImage& image, int x, int y, const std::string& text, uint8_t ground) const {
  if (face_ == nullptr || !image.Valid()) return;
  const int baseline = y + Pixels(face_->size->metrics.ascender);
  // The pen stays in 26.6 units, so fractional advances add up without rounding at each glyph.
  FT_Pos pen = static_cast<FT_Pos>(x) << 6;
  ForEachCodePoint(text, [&](uint32_t code) {
    if (FT_Load_Char(face_, code, FT_LOAD_RENDER) != 0) return;
    const FT_GlyphSlot glyph = face_->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    const int left = static_cast<int>(pen >> 6) + glyph->bitmap_left;
    const int top = baseline - glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const int py = top + static_cast<int>(row);
      if (py < 0 || py >= image.Height()) continue;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        const int px = left + static_cast<int>(column);
        if (px < 0 || px >= image.Width()) continue;
        const unsigned coverage = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column];
        if (coverage == 0) continue;
        // Black ink over the grey: it darkens by the coverage.
        const auto ink = static_cast<uint8_t>(ground * (255 - coverage) / 255);
        image.SetPixel(px, py, image.PixelOf(ink, ink, ink));
      }
    }
    pen += glyph->advance.x;
  });
}

}  // namespace washi
