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
