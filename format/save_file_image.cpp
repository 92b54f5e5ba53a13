#include "format/save_file_image.h"

#include <algorithm>

#include "format/byte_order.h"

namespace washi {

namespace {

enum IconColour : uint8_t {
  IconTransparent = 0,
  IconPaleGreen = 1,
  IconDarkTeal = 2,
  IconWhite = 3,
};

struct PaletteEntry {
  uint8_t Blue, Green, Red;
};

constexpr PaletteEntry IconPalette[] = {
    {0, 0, 0},        // under the mask: black keeps the screen as it is
    {168, 240, 176},  // pale green
    {96, 92, 0},      // dark teal
    {255, 255, 255},  // white
};

// The arrow pointer's outline, in half pixels so that pixel centres (odd
// coordinates) never fall on a vertex or an edge's end.
struct HalfPoint {
  int X, Y;
};
constexpr HalfPoint ArrowOutline[] = {{4, 2}, {4, 44}, {14, 34}, {22, 52}, {28, 50}, {20, 32}, {34, 32}};

bool InsideArrow(int column, int row) {
  const int px = 2 * column + 1;
  const int py = 2 * row + 1;
  bool inside = false;
  const int count = static_cast<int>(std::size(ArrowOutline));
  for (int i = 0, j = count - 1; i < count; j = i++) {
    const HalfPoint a = ArrowOutline[i];
    const HalfPoint b = ArrowOutline[j];
    if ((a.Y > py) == (b.Y > py)) continue;
    // Does a ray from the centre to the right cross edge a-b? Compared by
    // cross multiplication, so the picture is the same on every machine.
    const int dy = b.Y - a.Y;
    const int left = (px - a.X) * dy;
    const int right = (b.X - a.X) * (py - a.Y);
    if (dy > 0 ? left < right : left > right) inside = !inside;
  }
  return inside;
}

// The round mark at the lower right: squared distance of the pixel's centre
// from the mark's centre, in half pixels.
int MarkDistance(int column, int row) {
  const int dx = 2 * column + 1 - 53;
  const int dy = 2 * row + 1 - 53;
  return dx * dx + dy * dy;
}

uint8_t BodyColour(int column, int row) {
  if (InsideArrow(column, row)) return IconPaleGreen;
  if (MarkDistance(column, row) <= 49) return IconWhite;
  return IconTransparent;
}

// The picture, top row first: the arrow and the mark, each outlined by the
// transparent pixels that touch them.
void DrawIcon(uint8_t (&pixels)[IconSide][IconSide]) {
  for (int row = 0; row < static_cast<int>(IconSide); ++row) {
    for (int column = 0; column < static_cast<int>(IconSide); ++column) {
      uint8_t colour = BodyColour(column, row);
      if (colour == IconTransparent) {
        for (int dy = -1; dy <= 1 && colour == IconTransparent; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int x = column + dx;
            const int y = row + dy;
            if (x < 0 || y < 0 || x >= static_cast<int>(IconSide) || y >= static_cast<int>(IconSide))
              continue;
            if (BodyColour(x, y) != IconTransparent) {
              colour = IconDarkTeal;
              break;
            }
          }
        }
      }
      pixels[row][column] = colour;
    }
  }
}

void WriteIcon(uint8_t* image) {
  // Icon directory with its one entry.
  WriteLe16(image + 0, 0);
  WriteLe16(image + 2, 1);
  WriteLe16(image + 4, 1);
  image[6] = IconSide;
  image[7] = IconSide;
  image[8] = 0;
  image[9] = 0;
  WriteLe16(image + 10, 0);
  WriteLe16(image + 12, 0);
  WriteLe32(image + 14, IconEnd - IconInfoHeaderOffset);
  WriteLe32(image + 18, IconInfoHeaderOffset);

  // Bitmap information header: the height counts the colour rows and the
  // mask rows together.
  uint8_t* info = image + IconInfoHeaderOffset;
  WriteLe32(info + 0, 40);
  WriteLe32(info + 4, IconSide);
  WriteLe32(info + 8, 2 * IconSide);
  WriteLe16(info + 12, 1);
  WriteLe16(info + 14, 8);
  WriteLe32(info + 16, 0);
  WriteLe32(info + 20, IconMaskOffset + IconSide * 4 - IconPixelsOffset);
  WriteLe32(info + 24, 0);
  WriteLe32(info + 28, 0);
  WriteLe32(info + 32, 256);
  WriteLe32(info + 36, 0);

  uint8_t* palette = image + IconPaletteOffset;
  for (size_t i = 0; i < std::size(IconPalette); ++i) {
    palette[4 * i + 0] = IconPalette[i].Blue;
    palette[4 * i + 1] = IconPalette[i].Green;
    palette[4 * i + 2] = IconPalette[i].Red;
    palette[4 * i + 3] = 0;
  }

  uint8_t pixels[IconSide][IconSide];
  DrawIcon(pixels);
  for (uint32_t row = 0; row < IconSide; ++row) {
    const uint32_t stored = IconSide - 1 - row;  // bottom row first
    uint8_t* colourRow = image + IconPixelsOffset + stored * IconSide;
    uint8_t* maskRow = image + IconMaskOffset + stored * 4;
    for (uint32_t column = 0; column < IconSide; ++column) {
      colourRow[column] = pixels[row][column];
      if (pixels[row][column] == IconTransparent)
        maskRow[column / 8] |= static_cast<uint8_t>(0x80 >> (column % 8));
    }
  }
}

}  // namespace

SaveFileImage BuildSaveFileImage(const uint8_t (&memoData)[MemoStoreSize]) {
  SaveFileImage image{};  // fillers and unused palette entries stay zero
  WriteIcon(image.data());
  std::copy(std::begin(memoData), std::end(memoData), image.begin() + SaveFileMemoOffset);
  return image;
}

bool ExtractMemoData(std::span<const uint8_t> fileBytes, uint8_t (&memoData)[MemoStoreSize]) {
  if (fileBytes.size() < SaveFileMinimumSize) return false;
  const auto from = fileBytes.begin() + SaveFileMemoOffset;
  std::copy(from, from + MemoStoreSize, memoData);
  return true;
}

}  // namespace washi
