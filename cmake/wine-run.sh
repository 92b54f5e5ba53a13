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
# once: tests started side by side would each try. The server is kept for a
# while after the last program so that each run does not pay for a new one.
# A new server also gets Wine's helper processes at once, from here: started
# by a test instead, they would keep its output pipe open as long as they
# live, and whoever reads the test's output (ctest, test discovery) would
# wait for them. Neither may inherit the lock either.
mkdir -p "$WINEPREFIX"
(
  flock 9
  if wineserver -p600 </dev/null >/dev/null 2>&1 9>&-; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$WINEPREFIX/.washi-lock"
exec wine "$program" "$@"
