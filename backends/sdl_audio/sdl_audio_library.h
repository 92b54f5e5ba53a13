#pragma once

// SDL, for its audio alone, loaded when the first track plays. Linked at
// start it brought some forty libraries of its own (sound servers, Wayland,
// codecs) into every launch, before the first page could be drawn; a scene
// without tracks never needs any of them.

#include <SDL.h>

namespace washi {

#define WASHI_SDL_AUDIO_FUNCTIONS(F) \
  F(SDL_AudioInit)                   \
  F(SDL_AudioQuit)                   \
  F(SDL_BuildAudioCVT)               \
  F(SDL_CloseAudioDevice)            \
  F(SDL_ConvertAudio)                \
  F(SDL_FreeWAV)                     \
  F(SDL_GetError)                    \
  F(SDL_InitSubSystem)               \
  F(SDL_LoadWAV_RW)                  \
  F(SDL_LockAudioDevice)             \
  F(SDL_OpenAudioDevice)             \
  F(SDL_PauseAudioDevice)            \
  F(SDL_QuitSubSystem)               \
  F(SDL_RWFromFP)                    \
  F(SDL_ResetHint)                   \
  F(SDL_SetHintWithPriority)         \
  F(SDL_UnlockAudioDevice)

// The functions the media device calls, each under its own name.
struct SdlAudioLibrary {
#define WASHI_SDL_AUDIO_POINTER(name) decltype(&::name) name = nullptr;
  WASHI_SDL_AUDIO_FUNCTIONS(WASHI_SDL_AUDIO_POINTER)
#undef WASHI_SDL_AUDIO_POINTER
};

// Loads SDL on the first call and keeps it for the life of the program.
// Throws MediaError naming the library when it is missing or lacks one of
// the functions.
const SdlAudioLibrary& LoadSdlAudio();

}  // namespace washi
