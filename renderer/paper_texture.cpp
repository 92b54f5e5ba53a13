#include <algorithm>
#include <cmath>
#include <cstdint>

#include "renderer/renderer.h"

namespace washi {

namespace {

// The texture is stored as 5-bit grey levels widened to bytes by repeating
// their top bits; the darkest level used is 11.
constexpr int DarkestLevel = 11;
constexpr int WhiteLevel = 31;
constexpr int PaperFloorLevel = 21;  // 173: nothing outside the fold is darker

constexpr uint8_t LevelValue(int level) {
  return static_cast<uint8_t>(level * 8 + level / 4);
}

constexpr double WhiteRadius = 250.0;
// The far corner of the page averages between levels 21 and 22 (about 177).
constexpr double CornerLevel = 21.5;

// The folded corner: one (start, length) pair per row from row 16 down. It is
// the same outline as the hole the window cuts there, so the fold drawn on the
// paper and the hole line up exactly.
constexpr int FoldLeft = 592;
constexpr int FoldTop = 16;
constexpr int FoldSize = 32;
constexpr int FoldSpans[FoldSize][2] = {
    {597, 23}, {595, 27}, {594, 29}, {593, 30}, {593, 31}, {593, 31}, {593, 31}, {594, 30},
    {595, 29}, {596, 28}, {597, 27}, {598, 26}, {599, 25}, {600, 24}, {601, 23}, {602, 22},
    {603, 21}, {604, 20}, {605, 19}, {606, 18}, {607, 17}, {608, 16}, {609, 15}, {610, 14},
    {611, 13}, {612, 12}, {613, 11}, {614, 10}, {615, 9},  {616, 8},  {617, 6},  {618, 4},
};

// Where the fold's dark band turns from the top edge down the diagonal.
constexpr double BandCornerX = 594.0;
constexpr double BandCornerY = 19.0;
constexpr double BandLength = 34.0;  // from the turn to the far ends of both arms
constexpr double BandWidth = 4.0;

bool InFold(int x, int y) {
  const int row = y - FoldTop;
  if (row < 0 || row >= FoldSize) return false;
  return x >= FoldSpans[row][0] && x < FoldSpans[row][0] + FoldSpans[row][1];
}

// The band hugs the fold's upper and left (diagonal) edges. Pixels beyond the
// right end of the top rows count as outside too, so that the band follows the
// rounded top-right corner; the square's right edge and the ends of the lower
// rows do not, as the light underside meets the paper there.
bool OutsideUpperEdge(int x, int y) {
  const int row = y - FoldTop;
  if (row < 0) return true;
  if (row >= FoldSize || InFold(x, y)) return false;
  return x < FoldSpans[row][0] || row < 4;
}

// Uniform in [0, 1), the same for a pixel on every run: the dither's grain.
double Grain(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return static_cast<double>(h >> 8) / 16777216.0;
}

uint8_t Dither(double level, int x, int y, int floorLevel) {
  const int chosen = static_cast<int>(std::floor(level + Grain(x, y)));
  return LevelValue(std::clamp(chosen, floorLevel, WhiteLevel));
}

double SmoothStep(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

double FoldLevel(int x, int y) {
  double nearest = BandWidth + 1.0;
  for (int dy = -5; dy <= 5; ++dy) {
    for (int dx = -5; dx <= 5; ++dx) {
      if (OutsideUpperEdge(x + dx, y + dy)) nearest = std::min(nearest, std::sqrt(double(dx * dx + dy * dy)));
    }
  }
  const double edge = nearest - 1.0;  // 0 on the outline itself
  const double along = std::hypot(x - BandCornerX, y - BandCornerY);
  const double bandLevel = DarkestLevel + 8.0 * std::pow(std::min(along / BandLength, 1.0), 0.8);
  // The underside catches more light towards its lower right.
  const double reach = (x - (FoldLeft + 1)) + (y - FoldTop);
  const double undersideLevel = 23.0 + 8.0 * std::clamp((reach - 8.0) / 44.0, 0.0, 1.0);
  return bandLevel + (undersideLevel - bandLevel) * SmoothStep(edge / BandWidth);
}

}  // namespace

void GeneratePaperTexture(uint8_t* out) {
  const double cornerDistance = std::hypot(double(PageWidth - 1), double(PageHeight - 1));
  const double levelsPerPixel = (WhiteLevel - CornerLevel) / (cornerDistance - WhiteRadius);
  for (int y = 0; y < PageHeight; ++y) {
    for (int x = 0; x < PageWidth; ++x) {
      uint8_t& value = out[y * PageWidth + x];
      if (InFold(x, y)) {
        value = Dither(FoldLevel(x, y), x, y, DarkestLevel);
        continue;
      }
      const int squared = x * x + y * y;
      if (squared <= WhiteRadius * WhiteRadius) {
        value = LevelValue(WhiteLevel);
        continue;
      }
      const double level = WhiteLevel - (std::sqrt(double(squared)) - WhiteRadius) * levelsPerPixel;
      value = Dither(level, x, y, PaperFloorLevel);
    }
  }
}

}  // namespace washi
