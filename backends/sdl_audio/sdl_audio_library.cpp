#include "backends/sdl_audio/sdl_audio_library.h"

#include <dlfcn.h>

#include <string>

#include "player/media_player.h"

namespace washi {

namespace {

// The run-time name of SDL 2's library, the same on every distribution.
constexpr const char* LibraryName = "libSDL2-2.0.so.0";

}  // namespace

const SdlAudioLibrary& LoadSdlAudio() {
  static SdlAudioLibrary library;
  static bool loaded = false;
  if (loaded) return library;
  // Never closed: SDL's audio thread and its drivers' libraries may outlive
  // any one player.
  void* handle = ::dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = ::dlerror();
    throw MediaError(std::string("Cannot start sound: cannot load ") + LibraryName + ": " +
                     (error != nullptr ? error : "unknown error"));
  }
  SdlAudioLibrary found;
#define WASHI_SDL_AUDIO_LOOKUP(name)                                           \
  found.name = reinterpret_cast<decltype(found.name)>(::dlsym(handle, #name)); \
  if (found.name == nullptr)                                                   \
    throw MediaError(std::string("Cannot start sound: ") + LibraryName + " has no " #name);
  WASHI_SDL_AUDIO_FUNCTIONS(WASHI_SDL_AUDIO_LOOKUP)
#undef WASHI_SDL_AUDIO_LOOKUP
  library = found;
  loaded = true;
  return library;
}

}  // namespace washi
