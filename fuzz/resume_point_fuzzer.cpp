// Resume points: the input is the file the player keeps in the save folder.
//
// The reader must refuse it with a sentence or take it whole, never both,
// and what it takes must write back as the same bytes. The input is also
// taken as a payload behind a whole header, so that the search reaches the
// state reader past the checksum. A state the reader takes is restored into
// an engine whose game holds the blocks it names (the fingerprints made to
// fit), and played on by a restless reader: the engine's tables must hold.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine/resume_point.h"
#include "format/checksums.h"
#include "format/resume_file.h"
#include "fuzz/frame_driver.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/seed_scenes.h"

namespace {

using washi::BlockFingerprint;
using washi::ResumePoint;

// The game's block of that number, added to the host when it lacks one, and
// the fingerprint made to name it as it is.
void FitToGame(washi::MemoryHost& host, BlockFingerprint& block) {
  if (host.blocks.count(block.Block) == 0) {
    host.AddBlock(block.Block, washi::fuzz::ResumeGameBlock(block.Block % washi::fuzz::ResumeGameBlocks));
  }
  const std::vector<uint8_t>& bytes = host.blocks[block.Block];
  block.Length = static_cast<uint32_t>(bytes.size());
  block.Hash = washi::FingerprintBytes(bytes);
}

void TakeOrRefuse(std::span<const uint8_t> file, uint64_t seed) {
  auto point = std::make_unique<ResumePoint>();
  const std::string reason = washi::DecodeResumePoint(file, *point);
  if (!reason.empty()) return;
  WASHI_FUZZ_CHECK(washi::EncodeResumePoint(*point) == std::vector<uint8_t>(file.begin(), file.end()));

  washi::fuzz::FrameDriver driver;
  for (uint16_t n = 0; n < washi::fuzz::ResumeGameBlocks; ++n) {
    driver.host.AddBlock(n, washi::fuzz::ResumeGameBlock(n));
  }
  WASHI_FUZZ_CHECK(driver.Start(+1));
  FitToGame(driver.host, point->Block);
  for (washi::PictureSource& source : point->Pictures) {
    if (source.Record != washi::NoPosition) FitToGame(driver.host, source.Block);
  }
  WASHI_FUZZ_CHECK(washi::CheckResumePoint(driver.host, *point).empty());
  try {
    washi::RestoreResumePoint(driver.engine(), *point, 1000);
  } catch (const washi::EngineError&) {
    WASHI_FUZZ_CHECK(false);  // the blocks were just found to fit
  }
  washi::fuzz::CheckEngine(driver.engine());
  driver.Play(60, seed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  const uint64_t seed = washi::fuzz::HashBytes(data, size);
  TakeOrRefuse(input, seed);
  // Past the frame: the same bytes as the payload of a whole file.
  if (size >= washi::ResumeFileHeaderSize && size <= washi::ResumeFileLargestPayload) {
    // A seed is a whole file; its payload is what a mutation should change.
    const bool framed = std::equal(std::begin(washi::ResumeFileMagic), std::end(washi::ResumeFileMagic), data);
    const std::span<const uint8_t> payload = framed ? input.subspan(washi::ResumeFileHeaderSize) : input;
    TakeOrRefuse(washi::SealResumeFile(payload), seed);
  }
  return 0;
}
