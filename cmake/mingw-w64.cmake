# Cross-building washi.exe on Debian with mingw-w64:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The posix flavour of the compiler, because std::thread and std::mutex need
# it. Tests run through Wine (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(WASHI_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${WASHI_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WASHI_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${WASHI_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${WASHI_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must never hand a Linux library to the cross build; Debian's
# mingw packages put their .pc files here.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${WASHI_MINGW_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

find_program(WASHI_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WASHI_WINE})
