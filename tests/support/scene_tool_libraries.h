#pragma once

// The libraries that only the scene tools (`washi build`, `washi preview`)
// need, which `washi play`, `render` and `dump` must never load: each costs
// start-up time and memory in every player.

#include <string>
#include <string_view>
#include <vector>

namespace washi::testing {

// Names as the loader shows them in ldd's list, LD_DEBUG's log or a process's
// maps. libsndfile is not among them: the sound server's client library
// loads it in the player too.
inline constexpr std::string_view kSceneToolLibraries[] = {
    "librsvg-2.so",  "libcairo.so", "libpango-1.0.so", "libglib-2.0.so", "libgobject-2.0.so",
    "libgdk_pixbuf", "libxml2.so",  "libjpeg.so",      "libwebp.so",     "libimagequant.so",
};

// Which of kSceneToolLibraries `loaded` (a list of loaded objects) names.
inline std::vector<std::string> SceneToolLibrariesIn(std::string_view loaded) {
  std::vector<std::string> found;
  for (std::string_view library : kSceneToolLibraries) {
    if (loaded.find(library) != std::string_view::npos) found.emplace_back(library);
  }
  return found;
}

}  // namespace washi::testing
