#!/usr/bin/env bash
# Installs what is missing, builds washi with its demo and plays the demo.
# Only what playing needs is built (washi, its scene tools, which compile the
# demo, and the demo itself): the tests, benchmarks and fuzz targets, which
# take most of a full build, are left for scripts/test.sh.
#   scripts/play-demo.sh [PLAY_OPTIONS...]
# WASHI_BUILD_DIR names the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${WASHI_BUILD_DIR:-build}
scripts/install-deps.sh
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" --target washi_demo -j "$(nproc)"
exec "$dir/app/washi" play "$dir/demo" "$@"
