#!/usr/bin/env bash
# Installs what is missing, builds washi three ways with warnings as errors
# and runs the tests in each:
#   build          GCC, RelWithDebInfo: the everyday build
#   build-release  GCC, Release: what a user builds (-O3 inlines more, and
#                  GCC finds other things to warn about there); all but the
#                  desktop tests
#   build-asan     Clang, Debug, with AddressSanitizer and
#                  UndefinedBehaviorSanitizer: the second compiler and the
#                  sanitizers in one build
# and cross-builds washi.exe, testing it under Wine (scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
tests=()  # extra ctest arguments for the next build
build() {  # build-dir, extra cmake arguments...
  local dir=$1; shift
  # Warnings are errors here, as in every developer's check, though not in a
  # user's build: a newer compiler's new warning must not stop a user.
  # The test suites compile a few files as one: a fresh machine builds
  # everything three times, and the test framework's headers were half of it.
  echo "== $dir" >&2
  cmake -S . -B "$dir" -G Ninja -DWASHI_WERROR=ON -DWASHI_UNITY_TESTS=ON "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${tests[@]}"
}

build build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
# washi.exe, cross-built and tested under Wine, compared with this build.
scripts/test-windows.sh build
# The desktop tests watch a real X server for a minute or more; what the
# optimiser changes there the other two builds' runs would show as well.
tests=(-LE desktop)
build build-release -DCMAKE_BUILD_TYPE=Release -DWASHI_BENCH=OFF \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
tests=()
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build build-asan -DCMAKE_BUILD_TYPE=Debug -DWASHI_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
