#!/usr/bin/env bash
# linux_export_test.sh WASHI DEMO_DIR LICENSE
#
# What `washi export` refuses, and the Linux download of the demo and of a
# small fixture game: unpacked into an empty folder, it holds the player, the
# game, play.sh, a valid desktop entry and the licence, and play.sh plays the
# game there with a clean environment on an X display of its own.
set -euo pipefail

washi=$1 demo=$2 licence=$3
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d "${TMPDIR:-/tmp}/washi-export-test.XXXXXX")
xvfb=
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The fixture: the scene `washi new` starts, built under a Japanese name,
# which the download takes as its title.
"$washi" new "$work/scene" > /dev/null
"$washi" build "$work/scene" -o "$work/小さな場面" > /dev/null

# --- what export refuses, and what it leaves alone ---
mkdir -p "$work/kept"
echo notes > "$work/kept/notes.txt"
echo file > "$work/plain-file"
refusals=(
  # status | what standard error says | arguments
  "1|holds the source of a scene (block0.txt), not a game: build it first|$work/scene --linux -o $work/out-scene"
  "1|$work/kept holds notes.txt, which an export does not; it is not replaced (choose another -o folder or remove it)|$work/小さな場面 --linux -o $work/kept"
  "1|$work/plain-file exists and is not a folder|$work/小さな場面 --windows -o $work/plain-file"
  "1|--web: the web export is not available in this build of washi|$work/小さな場面 --web --linux -o $work/out-web"
  "2|name a system to export for: --linux, --windows or --web|$work/小さな場面 -o $work/out-none"
  "2|-o OUT is missing|$work/小さな場面 --linux"
  "2|game folder '$work/nothing' is not a folder that can be opened|$work/nothing --linux -o $work/out-nothing"
)
for refusal in "${refusals[@]}"; do
  IFS='|' read -r status says arguments <<< "$refusal"
  read -ra words <<< "$arguments"
  answer=0
  "$washi" export "${words[@]}" > "$work/out.txt" 2> "$work/err.txt" || answer=$?
  if [[ $answer != "$status" ]] || ! grep -qF -- "$says" "$work/err.txt"; then
    fail "export $arguments ended with status $answer, not $status saying '$says': $(cat "$work/err.txt")"
  fi
done
for left in out-scene out-web out-none out-nothing; do
  [[ ! -e $work/$left ]] || fail "a refused export made $left"
done
[[ $(cat "$work/kept/notes.txt") == notes && $(ls "$work/kept") == notes.txt ]] ||
  fail "a refused export touched the folder it refused"
title_answer=0
"$washi" export "$work/小さな場面" --linux --title $'two\nlines' -o "$work/out-title" 2> "$work/err.txt" ||
  title_answer=$?
[[ $title_answer == 2 ]] && grep -qF 'the title holds a control character' "$work/err.txt" ||
  fail "a title of two lines was not refused: status $title_answer, $(cat "$work/err.txt")"

# --- the downloads ---
# export_and_unpack GAME NAME OUT [OPTIONS...]: exports GAME into OUT, checks
# the archive NAME-linux-x86_64.tar.gz unpacked into an empty folder, and
# leaves that folder's NAME in $unpacked_game.
unpacked_game=
export_and_unpack() {
  local game=$1 name=$2 out=$3; shift 3
  "$washi" export "$game" --linux "$@" -o "$out" > /dev/null || { fail "export of $game failed"; return 1; }
  local archive=$out/$name-linux-x86_64.tar.gz
  [[ -f $archive ]] || { fail "no $archive: $(ls "$out")"; return 1; }
  local unpacked
  unpacked=$(mktemp -d "$work/unpacked.XXXXXX")
  tar -xzf "$archive" -C "$unpacked" || { fail "tar cannot unpack $archive"; return 1; }
  local folder=$unpacked/$name
  local expected listed
  expected=$( (printf '%s\n' washi play.sh "$name.desktop" LICENSE; cd "$game" && find . \( -path './Block/*' -o -path './CD/*' \) -type f -printf '%P\n') | LC_ALL=C sort)
  listed=$(cd "$folder" && find . -type f -printf '%P\n' | LC_ALL=C sort)
  [[ $listed == "$expected" ]] || fail "$archive holds other files than expected: $(diff <(echo "$expected") <(echo "$listed"))"
  [[ $(ls "$unpacked") == "$name" ]] || fail "$archive holds more than its folder $name"
  for part in Block CD; do
    [[ -d $game/$part ]] && { diff -r "$game/$part" "$folder/$part" > /dev/null || fail "$archive: $part differs from $game"; }
  done
  [[ -x $folder/washi && -x $folder/play.sh ]] || fail "$archive: washi or play.sh is not executable"
  cmp -s "$washi" "$folder/washi" || fail "$archive: washi is not the exporting player"
  cmp -s "$licence" "$folder/LICENSE" || fail "$archive: LICENSE is not washi's"
  desktop-file-validate "$folder/$name.desktop" || fail "desktop-file-validate rejects $name.desktop"
  unpacked_game=$folder
}

export_and_unpack "$demo" 紙の灯り "$work/downloads" --title 紙の灯り
demo_folder=$unpacked_game
grep -qx 'Name=紙の灯り' "$demo_folder/紙の灯り.desktop" || fail "the desktop entry is not named after the title"
# A second export into the same folder replaces the first, beside the other's.
export_and_unpack "$demo" 紙の灯り "$work/downloads" --title 紙の灯り
export_and_unpack "$work/小さな場面" 小さな場面 "$work/downloads"
fixture_folder=$unpacked_game
[[ $(ls "$work/downloads" | LC_ALL=C sort | tr '\n' ' ') == "小さな場面-linux-x86_64.tar.gz 紙の灯り-linux-x86_64.tar.gz " ]] ||
  fail "the downloads folder holds $(ls "$work/downloads")"

# --- played where it was unpacked ---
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
display=:$(head -n 1 "$work/display")

# play FOLDER: play.sh started from elsewhere with nothing in its environment
# but the display and a home; the paper window comes up and its close spot
# ends it with status 0.
play_unpacked() {
  local folder=$1 home=$work/home-$RANDOM
  mkdir -p "$home"
  (cd / && exec env -i DISPLAY="$display" HOME="$home" "$folder/play.sh") 2> "$work/play.err" &
  local player=$! window=
  for _ in $(seq 150); do
    window=$(DISPLAY=$display xdotool search --onlyvisible --name '^washi$' 2> /dev/null | head -n 1) &&
      [[ -n $window ]] && break
    sleep 0.1
  done
  if [[ -z $window ]]; then
    fail "$folder/play.sh showed no window: $(cat "$work/play.err")"
    kill "$player" 2> /dev/null
    return
  fi
  # The close spot, at the right end of the title strip.
  DISPLAY=$display xdotool mousemove --window "$window" 630 7 click 1
  for _ in $(seq 100); do
    kill -0 "$player" 2> /dev/null || break
    sleep 0.1
  done
  if kill -0 "$player" 2> /dev/null; then
    fail "$folder/play.sh still plays after a press on the close spot"
    kill "$player"
  fi
  local status=0
  wait "$player" || status=$?
  [[ $status == 0 ]] || fail "$folder/play.sh ended with status $status: $(cat "$work/play.err")"
}
play_unpacked "$demo_folder"
play_unpacked "$fixture_folder"

((failures == 0)) || exit 1
echo "exported, unpacked and played the demo and the fixture"
