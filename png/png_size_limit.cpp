// The size check before decoding, the same whichever library decodes: a
// picture's header is read first so that a huge one is refused before its
// pixels take any memory.

#include <string>

#include "files/file_error.h"
#include "png/png_file.h"

namespace washi::png {

Image ReadPng(const std::string& path, PixelFormat format, uint32_t largest) {
  Reader reader(path);
  if (reader.Width() > largest || reader.Height() > largest) {
    throw FileError(FileAction::Read, path,
                    "is " + std::to_string(reader.Width()) + " x " + std::to_string(reader.Height()) +
                        " pixels, more than the " + std::to_string(largest) + " each way a picture may have");
  }
  return reader.Read(format);
}

}  // namespace washi::png
