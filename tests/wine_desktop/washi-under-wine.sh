#!/bin/sh
# Runs washi.exe under Wine in place of the Linux washi, so that the desktop
# fixture drives the Windows window as it drives the Linux one:
#   washi-under-wine.sh ARGS
# WASHI_WINDOWS_EXE names washi.exe, WASHI_WINE_DESKTOP_PREFIX the Wine
# prefix these tests keep to themselves. The process keeps this script's
# id (each step execs the next), which the fixture finds the windows by.
set -eu
exe=${WASHI_WINDOWS_EXE:?"the washi.exe to test (WASHI_WINDOWS_EXE) is not set"}
export WINEPREFIX=${WASHI_WINE_DESKTOP_PREFIX:?"the Wine prefix for the tests (WASHI_WINE_DESKTOP_PREFIX) is not set"}
export WINEDEBUG=-all
# No Mono or Gecko installer dialog when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
(
  flock 9
  if [ ! -f "$WINEPREFIX/.washi-ready" ]; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&-
    # Japanese in the system's message boxes: Tahoma, their font, falls back
    # to a Japanese font of the machine's.
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma \
      /t REG_MULTI_SZ /d 'VL-PGothic-Regular.ttf,VL PGothic' /f </dev/null >/dev/null 2>&1 9>&-
    wineserver -w 9>&-
    touch "$WINEPREFIX/.washi-ready"
  fi
) 9>"$WINEPREFIX/.washi-lock"
# Each test has a display of its own: a server left from the last test would
# keep Wine's desktop process on a display that is gone.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
# The display's DPI setting (WASHI_WINE_DOTS_PER_INCH, default 96), set
# only when it changes: it stays in the prefix for the tests that follow.
dots=${WASHI_WINE_DOTS_PER_INCH:-96}
if [ "$(cat "$WINEPREFIX/.washi-dots-per-inch" 2>/dev/null)" != "$dots" ]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dots" /f </dev/null >/dev/null 2>&1
  echo "$dots" >"$WINEPREFIX/.washi-dots-per-inch"
fi
exec wine "$exe" "$@"
