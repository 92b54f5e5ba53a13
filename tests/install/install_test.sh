#!/usr/bin/env bash
# install_test.sh BUILD_DIR CMAKE CPACK VERSION DEMO_DIR
#
# Installs the built tree into a temporary prefix and packs it as a Debian
# package, then checks both: the files and where they lie, the desktop entry,
# the AppStream metadata and the manual page against their validators, the
# manual page against every command's own --help, the icons' sizes, the
# package's Depends, and that the installed and the unpacked washi run.
set -euo pipefail

build=$1 cmake=$2 cpack=$3 version=$4 demo=$5
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A missing tool fails the test, naming the package that brings it.
missing=0
for tool_and_package in desktop-file-validate:desktop-file-utils appstreamcli:appstream man:man-db \
  groff:groff-base dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev; do
  tool=${tool_and_package%%:*}
  if ! command -v "$tool" > /dev/null; then
    echo "FAIL: $tool is missing: install the Debian package ${tool_and_package#*:} (scripts/install-deps.sh)" >&2
    missing=1
  fi
done
((missing == 0)) || exit 1

work=$(mktemp -d "${TMPDIR:-/tmp}/washi-install-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

icon_sizes=(16 22 24 32 48 64 128 256)
# Every file an installation holds besides the demo, below the prefix.
expected=(
  bin/washi
  libexec/washi/washi-scene-tools
  share/applications/washi.desktop
  share/doc/washi/copyright
  share/doc/washi/scene-format.md
  share/doc/washi/resume-point.md
  share/man/man1/washi.1
  share/metainfo/org.washi.washi.metainfo.xml
)
# The Windows player comes along when the build took one (packaging/CMakeLists.txt).
[[ -f $build/libexec/washi/washi.exe ]] && expected+=(libexec/washi/washi.exe)
for size in "${icon_sizes[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/washi.png"); done
while IFS= read -r file; do expected+=("share/washi/demo/$file"); done < <(cd "$demo" && find . -type f -printf '%P\n')

# The files below $1, one a line, sorted.
file_list() { (cd "$1" && find . -type f -printf '%P\n' | LC_ALL=C sort); }
expected_list() { printf '%s\n' "${expected[@]}" | LC_ALL=C sort; }

check_installation() {
  local root=$1 what=$2
  if ! diff -u <(expected_list) <(file_list "$root") > "$work/list.diff"; then
    fail "$what holds other files than expected:"
    cat "$work/list.diff" >&2
  fi
  if ! diff -r "$demo" "$root/share/washi/demo" > /dev/null; then
    fail "$what: share/washi/demo differs from the built demo $demo"
  fi
  local answer
  if ! answer=$("$root/bin/washi" --version 2>&1) || [[ $answer != "washi $version" ]]; then
    fail "$what: bin/washi --version answered '$answer', not 'washi $version'"
  fi
  # build and preview run in the scene tools, which washi finds beside itself.
  local command
  for command in build preview check; do
    if ! answer=$("$root/bin/washi" "$command" --help 2>&1) || [[ $answer != "usage: washi $command "* ]]; then
      fail "$what: bin/washi $command --help answered '$answer'"
    fi
  done
}

# --- cmake --install into a temporary prefix ---
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; exit 1; }
check_installation "$prefix" "the installed prefix"

desktop-file-validate "$prefix/share/applications/washi.desktop" || fail "desktop-file-validate rejects washi.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.washi.washi.metainfo.xml" > "$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli rejects the metainfo"; }
if ! grep -q '<launchable type="desktop-id">washi.desktop</launchable>' \
  "$prefix/share/metainfo/org.washi.washi.metainfo.xml"; then
  fail "the metainfo does not launch washi.desktop"
fi

# The memo store's name is Japanese: the page renders cleanly where the
# locale can show it.
page=$prefix/share/man/man1/washi.1
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" > "$work/page.txt" 2> "$work/page.err" ||
  fail "man -l cannot render washi.1"
if [[ -s $work/page.err ]]; then
  fail "man -l warns about washi.1:"
  cat "$work/page.err" >&2
fi
# Every command that washi --help lists, and every option its own --help
# names, is on the page.
commands=$("$prefix/bin/washi" --help | sed -n 's/^  washi \([a-z][a-z-]*\)\( .*\)\{0,1\}$/\1/p')
[[ -n $commands ]] || fail "washi --help lists no command"
for option in --help --version; do
  grep -qe "washi $option" "$work/page.txt" || fail "washi.1 does not cover 'washi $option'"
done
for command in $commands; do
  grep -q "washi $command" "$work/page.txt" || fail "washi.1 does not cover 'washi $command'"
  for option in $("$prefix/bin/washi" "$command" --help | grep -oE -- '(^|[ [])--?[a-z][a-z-]*' | tr -d ' [' |
    sort -u); do
    grep -qe "$option" "$work/page.txt" || fail "washi.1 does not cover '$option' of 'washi $command'"
  done
done
for heading in "EXIT STATUS" FILES ENVIRONMENT "THE PAPER WINDOW"; do
  grep -q "^$heading" "$work/page.txt" || fail "washi.1 has no $heading section"
done
grep -q "\.TH WASHI 1 .*washi $version" "$page" || fail "washi.1 does not carry version $version"

# The copyright file is in Debian's machine-readable form, and every licence
# its Files paragraphs name has a paragraph of its own with the text.
copyright=$prefix/share/doc/washi/copyright
if [[ -f $copyright ]]; then
  head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file does not start with its Format line"
  missing_texts=$(awk 'pending != "" { if (/^ /) text[pending] = 1; pending = "" }
    /^License: / { name = substr($0, 10); pending = name; n = split(name, parts, / and /)
                   for (i = 1; i <= n; i++) named[parts[i]] = 1 }
    END { for (name in named) if (!(name in text)) print name }' "$copyright")
  [[ -z $missing_texts ]] || fail "the copyright file names licences without their text: $missing_texts"
  awk '/^Files:/ { files = 1 } /^$/ { if (files && !(copyright && licence)) bad = 1; files = copyright = licence = 0 }
       files && /^Copyright:/ { copyright = 1 } files && /^License:/ { licence = 1 }
       END { if (files && !(copyright && licence)) bad = 1; exit bad }' "$copyright" ||
    fail "a Files paragraph of the copyright file lacks its Copyright or License field"
fi

# Each icon is a PNG of the size its folder names.
for size in "${icon_sizes[@]}"; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/washi.png
  [[ -f $icon ]] || continue
  header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
  signature=${header:0:16} width=${header:32:8} height=${header:40:8}
  if [[ $signature != 89504e470d0a1a0a ]] || ((16#$width != size || 16#$height != size)); then
    fail "$icon is not a $size x $size PNG (signature $signature, ${width}, ${height})"
  fi
done

# --- the Debian package ---
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; exit 1; }
package=$(find "$work/deb" -maxdepth 1 -name 'washi_*.deb')
[[ -f $package ]] || { fail "cpack made no washi_*.deb"; exit 1; }

dpkg-deb -x "$package" "$work/unpacked"
check_installation "$work/unpacked/usr" "the package"
if [[ $(dpkg-deb -f "$package" Package) != washi || $(dpkg-deb -f "$package" Version) != "$version" ]]; then
  fail "the package is not washi $version"
fi
# dpkg-shlibdeps names the packages of the libraries the binary links.
depends=$(dpkg-deb -f "$package" Depends)
depends_names=$(tr ',|' '\n\n' <<< "$depends" | awk '{print $1}')
# The scene tools' libraries are there too, though washi itself links none.
for library_package in libc6 libstdc++6 libsdl2-2.0-0 libx11-6 libxext6 libfreetype6 libfontconfig1 libpng16-16 \
  librsvg2-2 libsndfile1 libwebp7; do
  grep -qxF "$library_package" <<< "$depends_names" ||
    fail "the package's Depends ($depends) does not name $library_package"
done

((failures == 0)) || exit 1
echo "installed, packed and checked washi $version"
