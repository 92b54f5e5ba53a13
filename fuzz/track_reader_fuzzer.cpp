// Track files: the input is a sound file's bytes, in any format.
//
// Inspecting and converting agree on whether the file is a track; what the
// conversion writes is a wave file the player takes as it is, with the
// file's sample rate and at most two channels.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "tools/compiler/track_files.h"

namespace {

// Compressed formats pack a second of silence into a few bytes; decoding
// minutes of it per input would only slow the search down.
constexpr int64_t kLongestDecoded = 1 << 16;

}  // namespace

// libsndfile leaks the Vorbis decoder's state (a few kilobytes, once per
// file) when an Ogg Vorbis header breaks off after its first packet. The
// build reads each file once and exits, so it costs nothing there; here it
// would stop every run at the first such input.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:vorbis_info_init\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  washi::scene::TrackInfo info;
  std::string error;
  const bool track = washi::scene::InspectTrack(bytes, info, error);
  WASHI_FUZZ_CHECK(track == error.empty());
  if (!track) return 0;
  WASHI_FUZZ_CHECK(info.Channels > 0 && info.SampleRate > 0 && info.Frames > 0 && !info.Format.empty());
  if (info.Frames > kLongestDecoded && !info.PlayerReady) return 0;

  std::vector<uint8_t> wave;
  if (!washi::scene::ConvertTrack(bytes, wave, error)) {
    // Only the sound itself can fail now, never the header read a moment ago.
    WASHI_FUZZ_CHECK(!error.empty() && !info.PlayerReady);
    return 0;
  }
  washi::scene::TrackInfo written;
  WASHI_FUZZ_CHECK(washi::scene::InspectTrack(wave, written, error));
  WASHI_FUZZ_CHECK(written.PlayerReady);
  WASHI_FUZZ_CHECK(written.SampleRate == info.SampleRate);
  WASHI_FUZZ_CHECK(written.Channels == std::min(info.Channels, 2));
  return 0;
}
