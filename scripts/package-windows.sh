#!/usr/bin/env bash
# Packs the Windows build into a zip that runs where it is unpacked:
#   scripts/package-windows.sh [WINDOWS_BUILD] [DEMO_GAME] [OUT_DIR]
# WINDOWS_BUILD is a build made with cmake/mingw-w64.cmake (default
# build-windows), DEMO_GAME a compiled demo (default build/demo, which the
# Linux build compiles), OUT_DIR where the zip goes (default: WINDOWS_BUILD).
# The zip holds washi-VERSION/washi.exe, the demo in washi-VERSION/demo, a
# short README and the licence. washi.exe is linked statically, so it needs no DLL beyond
# Windows' own; the script refuses to pack one that does.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build-windows}")
demo=$(realpath "${2:-build/demo}")
out=$(realpath "${3:-$build}")
exe=$build/app/washi.exe
[[ -f $exe ]] || { echo "package-windows: no $exe; build the Windows build first" >&2; exit 1; }
[[ -f $demo/Block/DIV0/Block0.dat ]] || { echo "package-windows: $demo holds no compiled game" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || { echo "package-windows: no version in $build/CMakeCache.txt" >&2; exit 1; }

# Windows' own libraries; anything else would have to travel in the zip.
system_dlls='^(kernel32|user32|gdi32|winmm|shell32|ole32|advapi32|msvcrt|comdlg32|shlwapi|imm32|ws2_32|bcrypt)\.dll$'
while read -r dll; do
  if ! [[ ${dll,,} =~ $system_dlls ]]; then
    echo "package-windows: washi.exe needs $dll, which is not part of Windows; link it statically" >&2
    exit 1
  fi
done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
name=washi-$version
mkdir -p "$stage/$name"
x86_64-w64-mingw32-strip -o "$stage/$name/washi.exe" "$exe"
cp -r "$demo" "$stage/$name/demo"
cat > "$stage/$name/README.txt" <<TEXT
washi $version for Windows

  washi.exe play demo               play the demo in its paper window
                                    (drag it by its top strip; the top
                                    right corner closes it; Escape stops
                                    the scene)
  washi.exe render demo --out DIR   play the demo headless, writing its frames
  washi.exe dump BLOCK_FILE         list a compiled block
  washi.exe --help                  everything else

The memo store of a game is kept in %LOCALAPPDATA%\\washi\\<game folder's name>.
TEXT
# washi's licence, and the terms of what washi.exe carries linked in.
{ cat LICENSE; echo; cat packaging/windows-player-notices.txt; } > "$stage/$name/LICENSE.txt"
sed -i 's/$/\r/' "$stage/$name/README.txt" "$stage/$name/LICENSE.txt"
zip=$out/$name-windows-x86_64.zip
rm -f "$zip"
(cd "$stage" && cmake -E tar cf "$zip" --format=zip "$name")
echo "$zip"
