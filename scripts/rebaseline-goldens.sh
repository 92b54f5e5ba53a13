#!/usr/bin/env bash
# Re-makes the golden frames of the end-to-end render tests
# (tests/render/golden/*.png) from what the current build draws. Run it after
# a change that is meant to alter how scenes look, then look at every changed
# picture before committing it:
#
#   scripts/rebaseline-goldens.sh [BUILD_DIR]      (default: build)
#
# A failing golden comparison leaves BUILD_DIR/tests/render/golden-diffs/
# with NAME.diff.png (differences in red) and NAME.actual.png.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
if [[ ! -f "$build/build.ninja" && ! -f "$build/Makefile" ]]; then
  cmake -S . -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target washi washi_render_tests
(cd "$build/tests/render" && WASHI_REBASELINE=1 ./washi_render_tests --gtest_filter='RenderScenes.*')
git status --short -- tests/render/golden
