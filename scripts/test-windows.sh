#!/usr/bin/env bash
# The Windows build, cross-compiled with mingw-w64 and tested under Wine:
#   scripts/test-windows.sh [LINUX_BUILD_DIR]
# builds washi.exe and its suites in build-windows (warnings as errors, one
# build type only: CI time), runs the suites under Wine in a prefix of the
# build's own, and checks that washi.exe renders the demo into the same files
# as the Linux build in LINUX_BUILD_DIR (default: build), which must be built.
# Needs the packages scripts/install-deps.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."

host_build=$(realpath "${1:-build}")
dir=${WASHI_WINDOWS_BUILD:-build-windows}
jobs=$(nproc)
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

echo "== $dir" >&2
cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DWASHI_WERROR=ON -DWASHI_HOST_BUILD="$host_build" "${launcher[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
# Now and then, on a loaded machine, Wine ends a program before it has run a
# line of it (no output at all, a tenth of a second): a test that fails so is
# run once more, and its first failure stays in the log.
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --repeat until-pass:2
