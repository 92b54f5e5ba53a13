#!/usr/bin/env bash
# Packs the Windows build, unpacks the zip into a Wine prefix of its own made
# for this test (as a user's fresh machine would have it) and renders the
# demo from there: it must come out as the Linux build renders it.
#   package_test.sh SOURCE_DIR WINDOWS_BUILD LINUX_BUILD EVENTS
set -euo pipefail
source_dir=$1 build=$2 linux_build=$3 events=$4
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

zip=$("$source_dir/scripts/package-windows.sh" "$build" "$linux_build/demo" "$work")
wine cmd /c exit >/dev/null 2>&1
cmake -E chdir "$WINEPREFIX/drive_c" cmake -E tar xf "$zip"
folder=$(basename "$zip" -windows-x86_64.zip)
[[ -f $WINEPREFIX/drive_c/$folder/washi.exe ]] || { echo "no washi.exe at the top of $zip" >&2; exit 1; }
grep -q 'MIT License' "$WINEPREFIX/drive_c/$folder/LICENSE.txt" || { echo "no licence in $zip" >&2; exit 1; }

cp "$events" "$WINEPREFIX/drive_c/demo.events"
mkdir -p "$WINEPREFIX/drive_c/save" "$work/linux-save"
# From C:\, as a user would, naming the unpacked folder with Windows paths.
(cd "$WINEPREFIX/drive_c" &&
  wine "C:\\$folder\\washi.exe" render "C:\\$folder\\demo" --out 'C:\out' --events 'C:\demo.events' \
    --save-dir 'C:\save')
"$linux_build/app/washi" render "$linux_build/demo" --out "$work/linux" --events "$events" \
  --save-dir "$work/linux-save"
diff -r "$work/linux" "$WINEPREFIX/drive_c/out"
diff -r "$work/linux-save" "$WINEPREFIX/drive_c/save"
echo "the unpacked washi.exe renders the demo as the Linux build does"

# And plays it: on a display of its own, the paper window comes up where it
# belongs, and a press on its close spot ends the program with status 0.
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "no Xvfb or xdotool: the demo was not played" >&2
  exit 0
fi
exec 8<> "$work/display"
Xvfb -displayfd 8 -screen 0 1280x800x24 -nolisten tcp 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
export DISPLAY=:$(head -n 1 "$work/display")
# The render above ran without a display, and its Wine server outlives it for
# a few seconds: a window asked of that server would find no desktop to show
# it on. End it, so that the player starts one on this display.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
(cd "$WINEPREFIX/drive_c" && exec wine "C:\\$folder\\washi.exe" play "C:\\$folder\\demo" 2>"$work/play.err") &
player=$!
window=
for _ in $(seq 150); do
  window=$(xdotool search --onlyvisible --name '^washi$' 2>/dev/null | head -n 1) && [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || { echo "washi.exe play showed no window:" >&2; cat "$work/play.err" >&2; exit 1; }
geometry=$(xdotool getwindowgeometry "$window")
[[ $geometry == *"Position: 223,65 "* && $geometry == *"Geometry: 656x384"* ]] ||
  { echo "the paper window stands wrong: $geometry" >&2; exit 1; }
# The close spot, at the right end of the title strip.
xdotool mousemove 853 72 click 1
for _ in $(seq 150); do
  kill -0 $player 2>/dev/null || break
  sleep 0.1
done
if kill -0 $player 2>/dev/null; then
  echo "washi.exe play still runs after a press on its close spot" >&2
  exit 1
fi
wait $player || { echo "washi.exe play ended with status $?:" >&2; cat "$work/play.err" >&2; exit 1; }
echo "the unpacked washi.exe plays the demo"
