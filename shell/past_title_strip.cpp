/*
 * Paints the title strip shown while looking back at earlier pages. The strip of image3 is redrawn
 * in aged paper tones into a blue-green-red buffer. Then a line such as "< 3 pages back - click to
 * return" is lettered over it from a small built-in font. A character the font lacks, such as the
 * space, only moves the pen on.
 */
#include "shell/past_title_strip.h"

#include <string>
#include <string_view>

#include "shell/window_geometry.h"

namespace washi {

namespace {

// The grey level of letter ink, tinted by PutAged like the strip.
constexpr uint8_t InkGrey = 44;
constexpr int32_t TextLeft = 48;  // after the title
constexpr int32_t TextTop = 3;

// Letters eleven rows high, in the style of the title's: the x-height from
// row 3 to row 8, two rows below for descenders; '#' is ink.
struct Letter {
  // The character this entry draws, as Find matches it.
  char character;
  // Columns drawn per row; the pen then moves on by this plus one blank column.
  int32_t width;
  // Rows past those listed stay empty string_views and draw nothing, so only 'g' and 'p' reach
  // rows 9 and 10.
  std::string_view rows[11];
};

// Each character of the message except the space has an entry here.
constexpr Letter Letters[] = {
    {'<', 5, {".....", ".....", "....#", "...##", "..###", ".####", "..###", "...##", "....#"}},
    {'-', 4, {"....", "....", "....", "....", "....", "####", "....", "....", "...."}},
    {'0', 5, {".....", ".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", "#...#", ".###."}},
    {'1', 5, {".....", "..#..", ".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', 5, {".....", ".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'3', 5, {".....", ".###.", "#...#", "....#", "..##.", "....#", "....#", "#...#", ".###."}},
    {'4', 5, {".....", "...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#.", "...#."}},
    {'5', 5, {".....", "#####", "#....", "####.", "....#", "....#", "....#", "#...#", ".###."}},
    {'6', 5, {".....", "..##.", ".#...", "#....", "####.", "#...#", "#...#", "#...#", ".###."}},
    {'7', 5, {".....", "#####", "....#", "...#.", "..#..", "..#..", ".#...", ".#...", ".#..."}},
    {'8', 5, {".....", ".###.", "#...#", "#...#", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'9', 5, {".....", ".###.", "#...#", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'a', 5, {".....", ".....", ".....", ".###.", "....#", ".####", "#...#", "#..##", ".##.#"}},
    {'b', 5, {"#....", "#....", "#....", "#.##.", "##..#", "#...#", "#...#", "##..#", "#.##."}},
    {'c', 5, {".....", ".....", ".....", ".###.", "#...#", "#....", "#....", "#...#", ".###."}},
    {'e', 5, {".....", ".....", ".....", ".###.", "#...#", "#####", "#....", "#...#", ".###."}},
    {'g',
     5,
     {".....", ".....", ".....", ".####", "#...#", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
    {'i', 3, {".#.", "...", "...", "##.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'k', 5, {"#....", "#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'l', 3, {"##.", ".#.", ".#.", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'n', 5, {".....", ".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#", "#...#"}},
    {'o', 5, {".....", ".....", ".....", ".###.", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'p',
     5,
     {".....", ".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#", "####.", "#....", "#...."}},
    {'r', 5, {".....", ".....", ".....", "#.##.", "##..#", "#....", "#....", "#....", "#...."}},
    {'s', 5, {".....", ".....", ".....", ".####", "#....", ".###.", "....#", "....#", "####."}},
    {'t', 4, {"....", ".#..", ".#..", "####", ".#..", ".#..", ".#..", ".#..", "..##"}},
    {'u', 5, {".....", ".....", ".....", "#...#", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
};
// The pen's advance for a character with no entry, which in the message is only the space.
constexpr int32_t WordGap = 3;

// Linear search; nullptr when the character has no letter.
const Letter* Find(char character) {
  for (const Letter& letter : Letters)
    if (letter.character == character) return &letter;
  return nullptr;
}

// Old paper: the grey kept in red, a little less in green, less in blue.
void PutAged(std::vector<uint8_t>& bgr, int32_t x, int32_t y, uint8_t grey) {
  // Three bytes a pixel in rows of PageColumns pixels; the caller keeps (x, y) inside the buffer.
  uint8_t* pixel = &bgr[(static_cast<size_t>(y) * PageColumns + x) * 3];
  // Grey 44 gives blue 34, green 39, red 44; grey 255 gives 200, 228, 255.
  pixel[0] = static_cast<uint8_t>(grey * 200 / 255);
  pixel[1] = static_cast<uint8_t>(grey * 228 / 255);
  pixel[2] = grey;
}

}  // namespace

// Each byte of image3's rows is taken as the grey itself, so image3 is read as one byte a pixel.
// bgr must already hold TitleStripHeight rows.
void DrawPastTitleStrip(const IndexedBitmap& image3, int32_t pagesBack, std::vector<uint8_t>& bgr) {
  for (int32_t y = 0; y < TitleStripHeight; ++y)
    for (int32_t x = 0; x < PageColumns; ++x) PutAged(bgr, x, y, image3.Row(y)[x]);

  // pagesBack 1 gives "< 1 page back - click to return"; any other count takes "pages".
  const std::string text =
      "< " + std::to_string(pagesBack) + (pagesBack == 1 ? " page" : " pages") + " back - click to return";
  int32_t left = TextLeft;
  for (const char character : text) {
    const Letter* letter = Find(character);
    if (letter == nullptr) {
      left += WordGap;
      continue;
    }
    // The column test also stops at a row shorter than the letter's width.
    for (int32_t row = 0; row < 11; ++row)
      for (int32_t column = 0;
           column < letter->width && column < static_cast<int32_t>(letter->rows[row].size()); ++column)
        if (letter->rows[row][column] == '#') PutAged(bgr, left + column, TextTop + row, InkGrey);
    // "<" drawn at 48 leaves the pen at 54; the space that follows moves it to 57.
    left += letter->width + 1;
  }
}

}  // namespace washi
