#include "renderer/draw_paths.h"

namespace washi {

const char* DrawPathName(DrawPath path) {
  switch (path) {
    case DrawPath::Portable:
      return "portable";
    case DrawPath::Ssse3:
      return "ssse3";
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
  }
  return false;
}

DrawPath FastestDrawPath() {
  return DrawPathAvailable(DrawPath::Ssse3) ? DrawPath::Ssse3 : DrawPath::Portable;
}

}  // namespace washi
