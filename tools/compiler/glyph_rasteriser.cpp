#include "tools/compiler/glyph_rasteriser.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "format/utf8.h"

namespace washi::scene {

struct FontRasteriser::Font {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string name;
  int textLineBottom = 0;  // 0 until measured

  ~Font() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {

// Ink levels below this grey value round to no ink.
constexpr int kInkThreshold = 9;

uint8_t InkLevel(int grey) {
  return static_cast<uint8_t>((grey * 15 + 127) / 255);
}

// Where the baseline lies below the top of a size's em box. Japanese fonts
// state their ideographic em box in the OS/2 typographic metrics.
int AscentFor(FT_Face face, int pixelSize) {
  double ascender = face->ascender;
  double descender = face->descender;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      os2 && os2->version != 0xFFFF && os2->sTypoAscender > os2->sTypoDescender) {
    ascender = os2->sTypoAscender;
    descender = os2->sTypoDescender;
  }
  if (ascender <= descender) return pixelSize * 7 / 8;
  return static_cast<int>(std::lround(pixelSize * ascender / (ascender - descender)));
}

// How far below the baseline the Latin descenders reach at the current size.
int DescenderDepth(FT_Face face) {
  int depth = 0;
  for (char32_t letter : U"gjpqy") {
    const FT_UInt index = FT_Get_Char_Index(face, letter);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
      continue;
    }
    depth = std::max(depth, static_cast<int>(face->glyph->bitmap.rows) - face->glyph->bitmap_top);
  }
  return depth;
}

}  // namespace

FontRasteriser::FontRasteriser(std::unique_ptr<Font> font) : font_(std::move(font)) {}
FontRasteriser::~FontRasteriser() = default;

std::unique_ptr<FontRasteriser> FontRasteriser::Open(const std::string& fontFile, std::string& error) {
  auto font = std::make_unique<Font>();
  font->name = std::filesystem::path(fontFile).filename().string();
  if (FT_Init_FreeType(&font->library) != 0) {
    error = "FreeType could not start";
    return nullptr;
  }
  std::error_code code;
  if (!std::filesystem::is_regular_file(fontFile, code)) {
    error = "the font " + fontFile + " is missing";
    return nullptr;
  }
  if (FT_New_Face(font->library, fontFile.c_str(), 0, &font->face) != 0) {
    error = "the font " + fontFile + " cannot be read (it is not a font FreeType knows)";
    return nullptr;
  }
  if (!FT_IS_SCALABLE(font->face)) {
    error = "the font " + fontFile + " has no outlines to draw at the sizes the player needs";
    return nullptr;
  }
  return std::unique_ptr<FontRasteriser>(new FontRasteriser(std::move(font)));
}

bool FontRasteriser::Render(GlyphKey key, GlyphSpec& glyph, std::string& error) {
  FT_Face face = font_->face;
  const int size = PixelSize(key.Size);
  const std::string shown = "'" + EncodeUtf8(key.Character) + "' (" + CodePointName(key.Character) + ")";
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
    error = "the font " + font_->name + " cannot be drawn at " + std::to_string(size) + " pixels";
    return false;
  }
  const FT_UInt index = FT_Get_Char_Index(face, key.Character);
  if (index == 0) {
    error = "the font " + font_->name + " has no glyph for " + shown + "; choose another font with --font";
    return false;
  }
  // Text glyphs reach down to one line bottom, the lower of the em box and
  // the Latin descenders, so that every line of text is equally tall. Ruby
  // keeps to its em box: it must fit above the line.
  const int ascent = AscentFor(face, size);
  if (key.Size == GlyphSize::Text && font_->textLineBottom == 0) {
    font_->textLineBottom = std::max(size, ascent + DescenderDepth(face));
  }
  const int lineBottom = key.Size == GlyphSize::Text ? font_->textLineBottom : size;
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    error = "the font " + font_->name + " cannot draw " + shown;
    return false;
  }
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0) {
    error = "the font " + font_->name + " draws " + shown + " without grey levels";
    return false;
  }
  glyph = GlyphSpec{};
  glyph.Advance = static_cast<uint8_t>(std::clamp<long>((slot->advance.x + 32) >> 6, 0, 255));

  // Rows of the bitmap that hold ink, in em-box coordinates.
  const int bitmapTop = ascent - slot->bitmap_top;
  int firstInk = -1;
  int lastInk = -1;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* line = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
    if (std::any_of(line, line + bitmap.width, [](unsigned char grey) { return grey >= kInkThreshold; })) {
      if (firstInk < 0) firstInk = static_cast<int>(row);
      lastInk = static_cast<int>(row);
    }
  }
  if (firstInk < 0) {
    // No ink at all (a space): an empty record as tall as a line.
    glyph.BytesPerRow = 0;
    glyph.Rows = static_cast<uint8_t>(lineBottom);
    return true;
  }
  // Ink above the em box would reach into the ruby above the line: cut it.
  const int top = std::max(0, bitmapTop + firstInk);
  const int bottom = std::max(lineBottom, bitmapTop + lastInk + 1);
  const int left = slot->bitmap_left;
  const int widthPixels = std::max(1, left + static_cast<int>(bitmap.width));
  glyph.BytesPerRow = static_cast<uint8_t>(std::min(255, (widthPixels + 1) / 2));
  glyph.Rows = static_cast<uint8_t>(std::min(255, bottom - top));
  glyph.VerticalOffset = static_cast<uint8_t>(std::min(127, top) * 2);
  glyph.Ink.assign(size_t{glyph.BytesPerRow} * glyph.Rows, 0);
  for (int row = 0; row < glyph.Rows; ++row) {
    const int sourceRow = top + row - bitmapTop;
    if (sourceRow < 0 || sourceRow >= static_cast<int>(bitmap.rows)) continue;
    const unsigned char* line = bitmap.buffer + static_cast<long>(sourceRow) * bitmap.pitch;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      const int x = left + static_cast<int>(column);
      if (x < 0 || x >= glyph.BytesPerRow * 2) continue;
      const uint8_t ink = InkLevel(line[column]);
      uint8_t& pair = glyph.Ink[static_cast<size_t>(row) * glyph.BytesPerRow + static_cast<size_t>(x / 2)];
      pair = static_cast<uint8_t>(x % 2 == 0 ? (pair & 0xF0) | ink : (pair & 0x0F) | (ink << 4));
    }
  }
  return true;
}

}  // namespace washi::scene
