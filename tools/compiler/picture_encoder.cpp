/*
 * Turns an RGBA image into the player's ink picture. Each pixel becomes a 15-bit word of three
 * 5-bit ink amounts taken from white paper. The inked pixels are reduced to a palette of at most
 * PictureInkColours entries, and the palette indices are run-encoded. Index 0 stands for a pixel
 * with no ink. Exact words are kept when there are few enough; otherwise libimagequant chooses the
 * colours as they would show on white. Each failure returns false with a message that goes on from
 * the picture's name.
 */
#include "tools/compiler/picture_encoder.h"

#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>

namespace washi::scene {

namespace {

// What the player takes from a white channel for the 5-bit amount q at full
// strength: amount × 8 × 255 / 256, rounded down.
int TakenAtFullStrength(int q) {
  // So q 1 takes 7 and q 31 takes 247.
  return q * 8 * 255 / 256;
}

// Zero ink in all three channels packs to word 0, the value that means transparent.
uint16_t InkWord(int red, int green, int blue) {
  return static_cast<uint16_t>(QuantiseInk(red) << PaletteRedShift | QuantiseInk(green) << PaletteGreenShift |
                               QuantiseInk(blue) << PaletteBlueShift);
}

struct LiqDeleter {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
  void operator()(liq_image* image) const { liq_image_destroy(image); }
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};

// Chooses at most 63 ink colours for `words` (one 15-bit ink word a pixel,
// none of them 0) and maps each pixel to its palette index 1..63.
bool ReduceColours(const std::vector<uint16_t>& words, std::vector<uint8_t>& indices,
                   uint16_t (&palette)[PictureColourCount], std::string& error) {
  std::map<uint16_t, int> distinct;
  for (uint16_t word : words) distinct.emplace(word, 0);
  // Few enough distinct words keep their exact values: indices run from 1 in ascending word order,
  // and palette slot 0 is never written.
  if (distinct.size() <= static_cast<size_t>(PictureInkColours)) {
    int next = 1;
    for (auto& [word, index] : distinct) {
      index = next;
      palette[next++] = word;
    }
    indices.resize(words.size());
    for (size_t i = 0; i < words.size(); ++i) indices[i] = static_cast<uint8_t>(distinct[words[i]]);
    return true;
  }
  // More colours than the record holds: let libimagequant choose them, from
  // how the ink looks on white paper so that its perceptual weights apply.
  std::vector<uint8_t> rgba;
  rgba.reserve(words.size() * 4);
  for (uint16_t word : words) {
    // Each word becomes the colour it shows on white in a one-row, fully opaque image; a red
    // amount of 31 gives channel 255 − 247 = 8.
    rgba.push_back(static_cast<uint8_t>(255 - TakenAtFullStrength((word >> PaletteRedShift) & 31)));
    rgba.push_back(static_cast<uint8_t>(255 - TakenAtFullStrength((word >> PaletteGreenShift) & 31)));
    rgba.push_back(static_cast<uint8_t>(255 - TakenAtFullStrength((word >> PaletteBlueShift) & 31)));
    rgba.push_back(255);
  }
  std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), PictureInkColours) != LIQ_OK) {
    error = "could not be reduced to 63 colours (libimagequant could not start)";
    return false;
  }
  // rgba is declared before image, so the pixel data outlives the image that reads it, and result,
  // declared later, is destroyed first.
  std::unique_ptr<liq_image, LiqDeleter> image(
      liq_image_create_rgba(attr.get(), rgba.data(), static_cast<int>(words.size()), 1, 0));
  liq_result* rawResult = nullptr;
  if (!image || liq_image_quantize(image.get(), attr.get(), &rawResult) != LIQ_OK) {
    error = "could not be reduced to 63 colours (libimagequant failed)";
    return false;
  }
  std::unique_ptr<liq_result, LiqDeleter> result(rawResult);
  // Dithering would break the runs that keep pictures small.
  liq_set_dithering_level(result.get(), 0);
  std::vector<uint8_t> mapped(words.size());
  if (liq_write_remapped_image(result.get(), image.get(), mapped.data(), mapped.size()) != LIQ_OK) {
    error = "could not be reduced to 63 colours (libimagequant failed)";
    return false;
  }
  const liq_palette* chosen = liq_get_palette(result.get());
  // Palette entries that come out as the same ink word share one index; an
  // entry with no ink at all becomes transparent.
  std::map<uint16_t, uint8_t> byWord;
  std::array<uint8_t, 256> remap{};
  uint8_t next = 1;
  for (unsigned i = 0; i < chosen->count && i < 256; ++i) {
    const liq_color& colour = chosen->entries[i];
    const uint16_t word = InkWord(255 - colour.r, 255 - colour.g, 255 - colour.b);
    if (word == 0) {
      remap[i] = 0;
      continue;
    }
    // A new word when every ink slot is taken fails the reduction, while a word seen before reuses
    // its index.
    if (!byWord.count(word) && next > PictureInkColours) {
      error = "could not be reduced to 63 colours";
      return false;
    }
    auto [it, added] = byWord.emplace(word, next);
    if (added) palette[next++] = word;
    remap[i] = it->second;
  }
  indices.resize(words.size());
  for (size_t i = 0; i < words.size(); ++i) indices[i] = remap[mapped[i]];
  return true;
}

}  // namespace

uint8_t QuantiseInk(int ink) {
  // After clamping, each q from 1 to 31 is tried and the nearest taken amount wins, ties going to
  // the lower q. Ink 100 gives 13 (takes 103) rather than 12 (takes 95).
  ink = std::clamp(ink, 0, 255);
  int best = 0;
  for (int q = 1; q < 32; ++q) {
    if (std::abs(TakenAtFullStrength(q) - ink) < std::abs(TakenAtFullStrength(best) - ink)) best = q;
  }
  return static_cast<uint8_t>(best);
}

bool EncodeInkPicture(const RgbaImage& image, PictureSpec& picture, std::string& error) {
  if (image.Width < 1 || image.Height < 1) {
    error = "is empty";
    return false;
  }
  if (image.Width > PictureWidthLimit || image.Height > PictureHeightLimit) {
    error = "is " + std::to_string(image.Width) + " x " + std::to_string(image.Height) +
            " pixels; the page holds at most " + std::to_string(PictureWidthLimit) + " x " +
            std::to_string(PictureHeightLimit);
    return false;
  }
  const size_t count = static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height);
  if (image.Pixels.size() != count * 4) {
    error = "has pixel data that does not match its size";
    return false;
  }
  // Ink per pixel: what it takes from white, scaled by its opacity.
  std::vector<uint16_t> words(count);
  std::vector<uint16_t> inked;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* pixel = &image.Pixels[i * 4];
    const int alpha = pixel[3];
    // White or fully transparent pixels give no ink. A red of 55 at alpha 128 gives (255 − 55) ×
    // 128 / 255 = 100, which quantises to 13.
    const auto ink = [alpha](int channel) { return (255 - channel) * alpha / 255; };
    words[i] = InkWord(ink(pixel[0]), ink(pixel[1]), ink(pixel[2]));
    if (words[i] != 0) inked.push_back(words[i]);
  }
  // The picture is reset before filling, so on a later failure it is left partly filled.
  picture = PictureSpec{};
  picture.Width = static_cast<int16_t>(image.Width);
  picture.Height = static_cast<int16_t>(image.Height);
  std::vector<uint8_t> inkedIndices;
  if (!inked.empty() && !ReduceColours(inked, inkedIndices, picture.Palette, error)) return false;
  std::vector<uint8_t> indices(count, 0);
  // inkedIndices follows the order of inked, so the pixels with a nonzero word take their indices
  // in turn and the rest stay 0.
  for (size_t i = 0, next = 0; i < count; ++i) {
    if (words[i] != 0) indices[i] = inkedIndices[next++];
  }
  picture.Runs = EncodePictureRuns(indices, TransparentRunCodes::Shortest);
  // Run length depends on how the colours fall, so the player's buffer limit can only be checked
  // after encoding.
  if (picture.Runs.size() > PictureRunBytes) {
    error = "needs " + std::to_string(picture.Runs.size()) + " bytes of run codes; the player holds " +
            std::to_string(PictureRunBytes) +
            " (use fewer colours, larger plain areas, or a smaller picture)";
    return false;
  }
  return true;
}

}  // namespace washi::scene
