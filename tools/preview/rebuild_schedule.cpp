#include "tools/preview/rebuild_schedule.h"

namespace washi::preview {

void RebuildSchedule::Changed(uint32_t now) {
  if (!pending_) first_ = now;
  pending_ = true;
  last_ = now;
}

bool RebuildSchedule::Due(uint32_t now) {
  // Unsigned differences stay right across the clock's wrap.
  if (!pending_ || (now - last_ < QuietMs && now - first_ < LongestWaitMs)) return false;
  pending_ = false;
  return true;
}

}  // namespace washi::preview
