#pragma once

// Block files on disk. Block m lives in "Block/DIV<m >> 4>/Block<m>.dat",
// both numbers in decimal: first looked for under "../$wk/" relative to the
// working directory, then under the game's folder (ExeDir).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace washi::files {

std::string FirstBlockCandidate(uint16_t block);
// `exeDir` ends in '/'.
std::string SecondBlockCandidate(const std::string& exeDir, uint16_t block);

// Reads block `block` into `destination` from its first byte and returns its
// length: the first candidate when a regular file stands there, else the
// second, without a test of its own, so that a block found under neither name
// is reported under the name of the installed game. Throws FileError when
// the file cannot be read or holds more bytes than `destination` takes;
// `destination` is then unchanged, unless the read broke off part way.
size_t ReadBlockFile(const std::string& exeDir, uint16_t block, std::span<uint8_t> destination);

}  // namespace washi::files
