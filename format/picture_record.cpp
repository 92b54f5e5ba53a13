#include "format/picture_record.h"

namespace washi {

std::vector<uint8_t> EncodePictureRuns(std::span<const uint8_t> indices, TransparentRunCodes transparent) {
  std::vector<uint8_t> codes;
  size_t i = 0;
  while (i < indices.size()) {
    const uint8_t colour = indices[i] & 63;
    size_t length = 1;
    const size_t limit = colour == 0 ? LongestTransparentRun : LongestColourRun;
    while (i + length < indices.size() && length < limit && (indices[i + length] & 63) == colour) ++length;
    // A one-byte transparent code needs length bits that are not all zero,
    // so a single transparent pixel always takes two bytes.
    const bool oneByte = colour != 0 || (transparent == TransparentRunCodes::Shortest && length >= 2 &&
                                         length <= static_cast<size_t>(LongestColourRun));
    if (oneByte) {
      codes.push_back(static_cast<uint8_t>(((length - 1) << 6) | colour));
    } else {
      codes.push_back(0);
      codes.push_back(static_cast<uint8_t>(length - 1));
    }
    i += length;
  }
  return codes;
}

}  // namespace washi
