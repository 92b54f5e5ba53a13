/*
 * Maps each finding kind to the short lowercase name that reports and replay files print ahead of
 * a finding's own text, such as "dead end" or "page too full".
 */
#include "tools/check/check_findings.h"

namespace washi::check {

const char* KindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::DeadEnd:
      return "dead end";
    case FindingKind::EndlessLoop:
      return "endless loop";
    case FindingKind::UnreachedBlock:
      return "unreached block";
    case FindingKind::UnreachedLabel:
      return "unreached label";
    case FindingKind::TextOffPage:
      return "text off the page";
    case FindingKind::PictureOffPage:
      return "picture off the page";
    case FindingKind::TableOverflow:
      return "page too full";
    case FindingKind::InvalidOpcode:
      return "invalid opcode";
    case FindingKind::DamagedData:
      return "damaged data";
    case FindingKind::UnreadableBlock:
      return "unreadable block";
    case FindingKind::MissingTrack:
      return "missing track";
    case FindingKind::UnusedTrack:
      return "unused track";
    case FindingKind::UnusedPicture:
      return "unused picture";
  }
  // Reached only by a value outside the listed enumerators, for example one cast from a stray
  // byte, since every listed kind returns inside the switch.
  return "finding";
}

}  // namespace washi::check
