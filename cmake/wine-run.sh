#!/bin/sh
# Runs a program of the Windows build under Wine: `wine-run.sh PROGRAM ARGS`.
# The prefix is WASHI_WINEPREFIX, else wine-prefix beside this build's
# programs' top folder (CMAKE_BINARY_DIR/wine-prefix, found from the
# program's path), so that a build never touches the user's own ~/.wine.
set -eu
program=$1
shift
if [ -z "${WASHI_WINEPREFIX:-}" ]; then
  dir=$(cd "$(dirname "$program")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  WASHI_WINEPREFIX=${dir%/}/wine-prefix
fi
export WINEPREFIX="$WASHI_WINEPREFIX"
export WINEDEBUG=-all
# No Mono or Gecko installer dialog when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
# Making the prefix and starting the server take seconds and must happen
# once: tests started side by side would each try, and a program started
# while Wine's helper processes come up can hang. The server is kept for a
# while after the last program so that each run does not pay for a new one.
mkdir -p "$WINEPREFIX"
# The server and Wine's helpers must not inherit the lock, or it would stay
# held as long as they live.
(
  flock 9
  if [ ! -f "$WINEPREFIX/.washi-ready" ]; then
    wineserver -p600 9>&- || true
    wine cmd /c exit >/dev/null 2>&1 9>&-
    touch "$WINEPREFIX/.washi-ready"
  fi
  wineserver -p600 9>&- 2>/dev/null || true
) 9>"$WINEPREFIX/.washi-lock"
exec wine "$program" "$@"
