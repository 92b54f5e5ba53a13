#include "app/open_desktop.h"

#include <utility>

#include "backends/sdl_audio/sdl_audio_backend.h"
#include "backends/x11/x11_backend.h"

namespace washi {

Desktop OpenDesktop(ShadowPath shadow) {
  Desktop desktop;
  desktop.Screen = OpenX11Platform(shadow);
  // SDL's audio thread wakes the X loop; its notices go out with the X
  // loop's events.
  desktop.OpenMediaPlayer = [wake = desktop.Screen->WakeHook()] { return OpenSdlMediaPlayer(wake); };
  return desktop;
}

}  // namespace washi
