/*
 * Names each draw path, tells whether this build and processor can take it, and picks the fastest
 * one available: Avx2, then Ssse3, then the portable path, which is always available.
 */
#include "renderer/draw_paths.h"

namespace washi {

const char* DrawPathName(DrawPath path) {
  switch (path) {
    case DrawPath::Portable:
      return "portable";
    case DrawPath::Ssse3:
      return "ssse3";
    case DrawPath::Avx2:
      return "avx2";
  }
  return "unknown";
}

bool DrawPathAvailable(DrawPath path) {
  switch (path) {
    case DrawPath::Portable:
      return true;
    case DrawPath::Ssse3:
#ifdef WASHI_X86_DRAW_PATHS
      return __builtin_cpu_supports("ssse3");
#else
      return false;
#endif
    case DrawPath::Avx2:
#ifdef WASHI_X86_DRAW_PATHS
      // Both features are checked because the Avx2 path still runs the SSSE3 glyph ink loop.
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("ssse3");
#else
      return false;
#endif
  }
  return false;
}

DrawPath FastestDrawPath() {
  if (DrawPathAvailable(DrawPath::Avx2)) return DrawPath::Avx2;
  if (DrawPathAvailable(DrawPath::Ssse3)) return DrawPath::Ssse3;
  return DrawPath::Portable;
}

}  // namespace washi
