/*
 * Builds the X11 platform behind the Platform interface, passing the shadow choice straight
 * through.
 */
#include "backends/x11/x11_backend.h"

#include "backends/x11/x11_platform.h"

namespace washi {

std::unique_ptr<Platform> OpenX11Platform(ShadowPath shadow) {
  return std::make_unique<X11Platform>(shadow);
}

}  // namespace washi
