# What the Windows build needs besides the compiler (cmake/mingw-w64.cmake).

# One washi.exe that runs on a bare Windows: the C and C++ runtimes and the
# threads library linked in, so no mingw DLL has to travel with it.
add_link_options(-static -static-libgcc -static-libstdc++)
# Arguments arrive through wmain as UTF-16 and are turned into UTF-8 there.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)

# No GoogleTest is packaged for mingw; Debian's sources of it build in
# half a minute.
set(WASHI_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources for the cross build")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
# GoogleTest's own code is not held to washi's warnings.
get_directory_property(washi_warning_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${WASHI_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${washi_warning_options}")
# Its own build names the targets GTest::gtest, GTest::gmock, GTest::gtest_main.

# zlib from Debian's mingw package, linked in.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# Every Windows program of the build (test discovery, ctest, the checks)
# runs through this, in a Wine prefix of the build's own.
set(WASHI_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh)
