#pragma once

// When to rebuild after files were saved: a burst of saves (an editor that
// writes a file twice, "save all", a picture exported in steps) makes one
// rebuild, once the folder has been quiet for a moment, and never later than
// a fixed time after the first save, so that the preview answers within half
// a second even while saves keep coming.

#include <cstdint>

namespace washi::preview {

class RebuildSchedule {
 public:
  static constexpr uint32_t QuietMs = 150;
  static constexpr uint32_t LongestWaitMs = 400;

  // A save was noticed at `now` (milliseconds, wrapping).
  void Changed(uint32_t now);
  // True once, when the rebuild for the saves so far falls due.
  bool Due(uint32_t now);
  bool Pending() const { return pending_; }

 private:
  bool pending_ = false;
  uint32_t first_ = 0;
  uint32_t last_ = 0;
};

}  // namespace washi::preview
