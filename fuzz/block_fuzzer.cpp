// Scene blocks: the input is block 0 of a game, played for a few hundred
// frames by a restless reader. Block 1 is the input's first half, so that a
// block change can lay a shorter block over a longer one's bytes; every
// other block is missing, as a file that cannot be opened.

#include <cstddef>
#include <cstdint>

#include "fuzz/frame_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  washi::fuzz::FrameDriver driver;
  driver.host.AddBlock(0, {data, data + size});
  driver.host.AddBlock(1, {data, data + size / 2});
  const uint64_t seed = washi::fuzz::HashBytes(data, size);
  if (!driver.Start(seed & 1 ? -1 : +1)) return 0;
  driver.Play(150, seed);
  return 0;
}
