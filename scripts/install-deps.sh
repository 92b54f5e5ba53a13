#!/usr/bin/env bash
# Installs the Debian packages washi needs to build, test and run.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  # build; clang with its sanitizer runtimes for the second compiler's build
  build-essential cmake pkg-config ninja-build clang libclang-rt-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # scene compiler: glyphs and pictures; zlib for the PNG codec the Windows
  # build uses, whose tests hold it to libpng here
  libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev libimagequant-dev fonts-vlgothic
  # scene compiler: pictures besides PNG, tracks besides PCM wave files
  libjpeg-dev libwebp-dev librsvg2-dev libcairo2-dev libsndfile1-dev
  # player: window, input, sound, message boxes
  libsdl2-dev libx11-dev libxext-dev
  # desktop tests: a virtual X server with a real window manager
  xvfb openbox xdotool x11-utils x11-xserver-utils x11-apps imagemagick xfonts-base sox wmctrl
  # desktop tests of the live shadow: compositing managers for X, and a
  # headless Wayland session with XWayland
  picom xcompmgr weston xwayland
  # scripts/bench-desktop.sh: its probe grabs frames and clicks through XTest
  libxtst-dev
  # the Windows build (scripts/test-windows.sh): the cross compiler, zlib
  # for it, and Wine to run its tests
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64
  # install test: the package's dependencies, and the validators of the
  # desktop entry, the AppStream metadata and the manual page
  dpkg-dev desktop-file-utils appstream man-db groff-base
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "washi: installing ${missing[*]}" >&2
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
