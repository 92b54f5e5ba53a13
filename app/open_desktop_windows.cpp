/*
 * Opens the Win32 window and a waveOut player made only when OpenMediaPlayer is called.
 */
#include "app/open_desktop.h"

#include "backends/win32/win32_backend.h"

namespace washi {

Desktop OpenDesktop(ShadowPath shadow) {
  Desktop desktop;
  desktop.Screen = OpenWin32Platform(shadow);
  desktop.OpenMediaPlayer = [] { return OpenWaveOutPlayer(); };
  return desktop;
}

}  // namespace washi
