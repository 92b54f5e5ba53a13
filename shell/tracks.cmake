# Track playback: the track logic (no SDL) and its device on SDL's own audio.
add_library(washi_tracks STATIC ${CMAKE_CURRENT_LIST_DIR}/track_player.cpp
            ${CMAKE_CURRENT_LIST_DIR}/deferred_media_player.cpp)

pkg_check_modules(WASHI_SDL_AUDIO REQUIRED IMPORTED_TARGET sdl2)
add_library(washi_sdl_media STATIC ${CMAKE_CURRENT_LIST_DIR}/backend/sdl_media_player.cpp)
target_link_libraries(washi_sdl_media PUBLIC washi_tracks PkgConfig::WASHI_SDL_AUDIO)
