#pragma once

// Pictures in and out of the runner: frames written as PPM or PNG, and the
// grey paper picture read from PGM or PNG.

#include <cstdint>
#include <string>
#include <vector>

namespace washi::render {

// Writes a 640 x 352 frame, given top row first in blue-green-red order, as
// binary PPM (P6) or 8-bit RGB PNG, chosen by the name's ending. Throws
// FileError when it cannot be written.
void WriteFrame(const std::string& path, const uint8_t* blueGreenRed);

// Reads a 640 x 352 grey picture: binary PGM (P5, maxval 255) or an 8-bit
// grey PNG. Throws FileError saying what is wrong with the file.
std::vector<uint8_t> ReadPaper(const std::string& path);

}  // namespace washi::render
