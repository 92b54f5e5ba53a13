#!/usr/bin/env bash
# Plays the demo through `washi render` on Linux and through washi.exe under
# Wine with the same events, and fails unless every file written (frames in
# PNG and PPM, state dumps, the save file) is the same byte for byte.
#   same_as_linux.sh LINUX_WASHI WINE_RUN WASHI_EXE GAME_DIR EVENTS
set -euo pipefail
linux=$1 wine_run=$2 exe=$3 game=$4 events=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/linux-save" "$work/windows-save"
"$linux" render "$game" --out "$work/linux" --events "$events" --save-dir "$work/linux-save"
"$wine_run" "$exe" render "$game" --out "$work/windows" --events "$events" --save-dir "$work/windows-save"
status=0
diff -r "$work/linux" "$work/windows" || status=1
diff -r "$work/linux-save" "$work/windows-save" || status=1
count=$(find "$work/linux" "$work/linux-save" -type f | wc -l)
if ((count < 2)); then
  echo "the Linux run wrote only $count files" >&2
  exit 1
fi
((status == 0)) && echo "$count files the same on Linux and under Wine"
exit $status
