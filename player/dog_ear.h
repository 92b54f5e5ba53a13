#pragma once

// The folded corner: the spans of the page through which the desktop shows.

#include <cstdint>

#include "player/bitmap24.h"

namespace washi {

struct DogEarSpan {
  int32_t Start;
  int32_t Length;
};

// One span per row, read until a start of 999. Span r covers frame buffer
// row r + 16 and window (and backdrop) row r + 32.
inline constexpr int32_t DogEarEnd = 999;
inline constexpr int32_t DogEarFirstWindowRow = 32;
inline constexpr DogEarSpan DogEarSpans[] = {
    {597, 23}, {595, 27}, {594, 29}, {593, 30}, {593, 31}, {593, 31},      {593, 31}, {594, 30}, {595, 29},
    {596, 28}, {597, 27}, {598, 26}, {599, 25}, {600, 24}, {601, 23},      {602, 22}, {603, 21}, {604, 20},
    {605, 19}, {606, 18}, {607, 17}, {608, 16}, {609, 15}, {610, 14},      {611, 13}, {612, 12}, {613, 11},
    {614, 10}, {615, 9},  {616, 8},  {617, 6},  {618, 4},  {DogEarEnd, 0},
};

// True when window pixel (x, y) lies in the dog-ear hole.
bool InDogEar(int32_t x, int32_t y);

// Overwrites the dog-ear spans of the frame buffer (640 x 352) with the same
// pixels of the backdrop (656 x 384).
void CopyDogEar(const Bitmap24& backdrop, Bitmap24& frameBuffer);

}  // namespace washi
