// Picture files: the input is a picture file's bytes, in any format.
//
// The reader either gives a picture the page can hold, with every pixel
// there, or refuses the file with a sentence; never both, never neither.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_check.h"
#include "tools/compiler/picture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  washi::scene::RgbaImage image;
  std::string error;
  const bool read = washi::scene::DecodePicture(std::span<const uint8_t>(data, size), image, error);
  WASHI_FUZZ_CHECK(read == error.empty());
  if (!read) return 0;
  WASHI_FUZZ_CHECK(image.Width > 0 && image.Width <= washi::scene::PictureWidthLimit);
  WASHI_FUZZ_CHECK(image.Height > 0 && image.Height <= washi::scene::PictureHeightLimit);
  WASHI_FUZZ_CHECK(image.Pixels.size() ==
                   static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height) * 4);
  return 0;
}
