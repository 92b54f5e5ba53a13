#!/usr/bin/env bash
# export_test.sh LINUX_WASHI WINDOWS_EXE LINUX_DEMO EVENTS
#
# `washi export --windows` as an author runs it, from an installation that
# carries the Windows player (bin/washi and libexec/washi/washi.exe), for the
# demo and for a small fixture: each zip, unpacked into a Wine prefix of its
# own as on a reader's fresh machine, holds washi.exe, the game beside it,
# the README and the licence; washi.exe renders the game there as the Linux
# build does, byte for byte, and opened with no argument plays it.
set -euo pipefail
linux_washi=$1 windows_exe=$2 demo=$3 events=$4
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb=
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The installation's layout, which export finds the Windows player by.
mkdir -p "$work/install/bin" "$work/install/libexec/washi"
cp "$linux_washi" "$work/install/bin/washi"
washi=$work/install/bin/washi

# Without the Windows player, export says where it should have been.
answer=0
"$washi" export "$demo" --windows -o "$work/none" 2> "$work/err.txt" || answer=$?
[[ $answer == 1 ]] && grep -qF "libexec/washi/washi.exe, is missing" "$work/err.txt" ||
  fail "export --windows without washi.exe: status $answer, $(cat "$work/err.txt")"
[[ ! -e $work/none ]] || fail "export --windows without washi.exe made its folder"
cp "$windows_exe" "$work/install/libexec/washi/washi.exe"

# The fixture: the scene `washi new` starts, built by the Linux build.
"$linux_washi" new "$work/scene" > /dev/null
"$linux_washi" build "$work/scene" -o "$work/first-scene" > /dev/null

"$washi" export "$demo" --windows --title 紙の灯り -o "$work/downloads" > /dev/null
# Both systems at once, the title from the folder's name.
"$washi" export "$work/first-scene" --linux --windows -o "$work/downloads" > /dev/null
listing=$(ls "$work/downloads" | LC_ALL=C sort | tr '\n' ' ')
[[ $listing == "first-scene-linux-x86_64.tar.gz first-scene-windows-x86_64.zip 紙の灯り-windows-x86_64.zip " ]] ||
  fail "the downloads folder holds $listing"

wine cmd /c exit > /dev/null 2>&1
drive=$WINEPREFIX/drive_c
# check NAME GAME [EVENTS]: the unpacked zip's files, and its washi.exe's
# render of the game beside it (with EVENTS, else the default turns) against
# the Linux build's.
check() {
  local name=$1 game=$2 events=${3:-}
  cmake -E chdir "$drive" cmake -E tar xf "$work/downloads/$name-windows-x86_64.zip"
  local folder=$drive/$name expected listed
  expected=$( (printf '%s\n' washi.exe README.txt LICENSE.txt; cd "$game" && find . \( -path './Block/*' -o -path './CD/*' \) -type f -printf '%P\n') | LC_ALL=C sort)
  listed=$(cd "$folder" && find . -type f -printf '%P\n' | LC_ALL=C sort)
  [[ $listed == "$expected" ]] || fail "$name's zip holds other files: $(diff <(echo "$expected") <(echo "$listed"))"
  head -n 1 "$folder/README.txt" | grep -qxF "$name"$'\r' || fail "$name's README does not start with its title"
  grep -q 'MIT License' "$folder/LICENSE.txt" || fail "$name's LICENSE.txt is not washi's licence"
  local windows_events=() linux_events=()
  if [[ -n $events ]]; then
    cp "$events" "$drive/$name.events"
    windows_events=(--events "C:\\$name.events")
    linux_events=(--events "$events")
  fi
  mkdir -p "$drive/save-$name" "$work/linux-save-$name"
  (cd "$drive" && wine "C:\\$name\\washi.exe" render "C:\\$name" --out "C:\\out-$name" --save-dir "C:\\save-$name" \
    "${windows_events[@]}") || fail "$name: washi.exe render failed"
  "$linux_washi" render "$game" --out "$work/linux-$name" --save-dir "$work/linux-save-$name" "${linux_events[@]}"
  diff -r "$work/linux-$name" "$drive/out-$name" > /dev/null || fail "$name: washi.exe renders other frames than Linux"
  diff -r "$work/linux-save-$name" "$drive/save-$name" > /dev/null || fail "$name: washi.exe saves other memos than Linux"
}
check 紙の灯り "$demo" "$events"
check first-scene "$work/first-scene"

# Opened with no argument, as a double click opens it, washi.exe plays the
# game beside it: the paper window comes up, and its close spot ends it.
if ! command -v Xvfb > /dev/null || ! command -v xdotool > /dev/null; then
  fail "Xvfb or xdotool is missing: install xvfb and xdotool (scripts/install-deps.sh)"
  exit 1
fi
exec 8<> "$work/display"
Xvfb -displayfd 8 -screen 0 1280x800x24 -nolisten tcp 2> "$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
export DISPLAY=:$(head -n 1 "$work/display")
# The renders ran without a display; a window asked of their Wine server
# would find no desktop to show it on.
wineserver -k 2> /dev/null || true
wineserver -w 2> /dev/null || true
(cd "$drive/紙の灯り" && exec wine washi.exe 2> "$work/play.err") &
player=$!
window=
for _ in $(seq 150); do
  window=$(xdotool search --onlyvisible --name '^washi$' 2> /dev/null | head -n 1) && [[ -n $window ]] && break
  sleep 0.1
done
if [[ -z $window ]]; then
  fail "washi.exe with no argument showed no window: $(cat "$work/play.err")"
else
  xdotool mousemove --window "$window" 630 7 click 1
  for _ in $(seq 150); do
    kill -0 $player 2> /dev/null || break
    sleep 0.1
  done
  if kill -0 $player 2> /dev/null; then
    fail "washi.exe still plays after a press on its close spot"
    kill $player
  fi
  status=0
  wait $player || status=$?
  [[ $status == 0 ]] || fail "washi.exe ended with status $status: $(cat "$work/play.err")"
fi

((failures == 0)) || exit 1
echo "exported the demo and a fixture for Windows; washi.exe renders them as Linux does and plays them"
