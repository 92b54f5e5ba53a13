#!/usr/bin/env bash
# bench-desktop.sh - what `washi play` costs on a real X server, measured from outside.
#
# Each launch gets its own Xvfb + openbox. For every washi executable given (default
# build/app/washi) and every scene (the bundled demo, and a plain two-paragraph text page),
# it runs one warm-up launch and RUNS measured launches, interleaved round-robin so that
# executables compared in one run share the machine's load. Per launch:
#   t_map     ms from launch until the window is mapped (viewable)
#   t_paint   ms until the window first shows a painted page (mean luma > 150)
#   t_text    ms until the first text shows (>= 20 dark pixels)
#   t_full    ms until page 1 is complete (frame then unchanged for 1.5 s)
#   text_cpu  CPU % of one core used by the player from t_text to t_full (text fading in);
#             CPU is read in nanoseconds from the threads' schedstat, not in 10 ms ticks
#   idle_cpu  CPU % of one core over IDLE_SECS while page 1 waits for a click
#   x_idle    CPU % of the Xvfb server over the same IDLE_SECS
#   hwm_mb    peak resident memory, read after page 2 is complete
#   clk_chg   ms from a click on page 1 until the window changes
#   clk_full  ms from that click until page 2 is complete
# Frames are grabbed every 20 ms (xprobe), so each time is late by up to ~22 ms. Absolute
# figures depend on the machine and its load: compare executables within one run. The
# table gives medians and [min-max]; raw rows go to OUT/results.tsv.
#
# Usage: scripts/bench-desktop.sh [-n RUNS] [--scenes demo,text] [--idle SECS] [--out DIR]
#                                 [--no-warmup] [EXE ...]
# Needs: xvfb openbox imagemagick x11-utils libx11-dev libxtst-dev and a C compiler.

set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
HERE=$ROOT/scripts/bench-desktop

RUNS=3
IDLE_SECS=10
WATCH_SECS=10
INTERVAL_MS=20
SETTLE_SECS=1
WARMUP=1
SCENES=demo,text
OUT=""
EXES=()

while [ $# -gt 0 ]; do
  case "$1" in
    -n) RUNS=$2; shift 2 ;;
    --scenes) SCENES=$2; shift 2 ;;
    --idle) IDLE_SECS=$2; shift 2 ;;
    --out) OUT=$2; shift 2 ;;
    --no-warmup) WARMUP=0; shift ;;
    -h|--help) sed -n '2,25p' "$0"; exit 0 ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) EXES+=("$(readlink -f "$1")"); shift ;;
  esac
done
[ ${#EXES[@]} -gt 0 ] || EXES=("$ROOT/build/app/washi")
for exe in "${EXES[@]}"; do
  [ -x "$exe" ] || { echo "not an executable: $exe" >&2; exit 2; }
done

for t in Xvfb openbox cc xprop; do
  command -v "$t" >/dev/null || {
    echo "missing $t (apt-get install xvfb openbox x11-utils gcc libx11-dev libxtst-dev)" >&2
    exit 1
  }
done
[ -f /usr/include/X11/extensions/XTest.h ] || { echo "missing libxtst-dev" >&2; exit 1; }

[ -n "$OUT" ] || OUT=$(mktemp -d /tmp/washi-bench-desktop.XXXXXX)
mkdir -p "$OUT/logs" "$OUT/games"
XPROBE=$OUT/xprobe
cc -O2 -Wall -o "$XPROBE" "$HERE/xprobe.c" -lX11 -lXtst || exit 1

# The players, openbox and the save file get a home of their own, so nothing is
# written to the real home directory or the real temporary directory.
RUNHOME=$OUT/home
mkdir -p "$RUNHOME/save"
export HOME=$RUNHOME XDG_CACHE_HOME=$RUNHOME/.cache XDG_CONFIG_HOME=$RUNHOME/.config \
  XDG_DATA_HOME=$RUNHOME/.local/share

# Each scene is compiled by the executable that plays it, so that format changes
# between the executables compared do not matter.
game_dir() {  # exe-index scene
  local index=$1 scene=$2 dir=$OUT/games/$1-$2
  if [ ! -d "$dir" ]; then
    case "$scene" in
      demo) cp -r "$ROOT/build/demo" "$dir" 2>/dev/null ||
        { echo "no demo game in $ROOT/build/demo: build washi first" >&2; return 1; } ;;
      text) "${EXES[$index]}" build "$HERE/text-page" -o "$dir" >/dev/null ||
        { echo "washi build of the text page failed" >&2; return 1; } ;;
      *) echo "unknown scene: $scene" >&2; return 1 ;;
    esac
  fi
  echo "$dir"
}

XVFB_PID=""; WM_PID=""; PLAYER_PID=""
start_x() {
  local fdfile; fdfile=$(mktemp "$OUT/displayfd.XXXXXX")
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" >"$OUT/logs/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local i
  for i in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -1 "$fdfile")"
  rm -f "$fdfile"
  openbox >"$OUT/logs/openbox.log" 2>&1 &
  WM_PID=$!
  for i in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
}
stop_x() {
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null && wait "$WM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  WM_PID=""; XVFB_PID=""
}
stop_player() {
  local pid=$1 i
  kill -TERM -- "-$pid" 2>/dev/null
  for i in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && kill -KILL -- "-$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  PLAYER_PID=""
}
cleanup() {
  [ -n "$PLAYER_PID" ] && stop_player "$PLAYER_PID"
  stop_x
}
trap cleanup EXIT
trap 'exit 130' INT TERM

val() { awk -v k="$1" '$1==k{print $2}' "$2" | tail -1; }

run_one() {  # exe-index scene run
  local index=$1 scene=$2 run=$3
  local name="$index:$scene" base="$OUT/logs/$index-$scene-run$run" game
  game=$(game_dir "$index" "$scene") || exit 1
  start_x
  local t0=${EPOCHREALTIME/./}
  setsid "${EXES[$index]}" play "$game" --save-dir "$RUNHOME/save" >"$base.player.log" 2>&1 &
  local pid=$!
  PLAYER_PID=$pid
  "$XPROBE" watch --title washi --t0 "$t0" --pgid "$pid" --timeout "$WATCH_SECS" \
    --interval "$INTERVAL_MS" >"$base.page1.txt"
  local wid; wid=$(val wid "$base.page1.txt")
  if [ -z "$wid" ]; then
    echo "# $name run $run: no window within ${WATCH_SECS}s (see $base.player.log)" >&2
    stop_player "$pid"; stop_x
    printf '%s\t%s\tFAIL\n' "$name" "$run" >>"$OUT/results.tsv"
    return
  fi
  sleep "$SETTLE_SECS"
  "$XPROBE" cpu --pgid "$pid" --xpid "$XVFB_PID" --seconds "$IDLE_SECS" >"$base.idle.txt"
  "$XPROBE" watch --wid "$wid" --click --pgid "$pid" --timeout "$WATCH_SECS" \
    --interval "$INTERVAL_MS" >"$base.page2.txt"
  "$XPROBE" rss --pgid "$pid" >"$base.rss.txt"
  stop_player "$pid"
  stop_x
  local hwm; hwm=$(val hwm_kb "$base.rss.txt")
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$run" \
    "$(val t_map_ms "$base.page1.txt")" "$(val t_paint_ms "$base.page1.txt")" \
    "$(val t_text_ms "$base.page1.txt")" "$(val t_full_ms "$base.page1.txt")" \
    "$(val text_cpu_pct "$base.page1.txt")" "$(val cpu_pct "$base.idle.txt")" \
    "$(val xserver_cpu_pct "$base.idle.txt")" "$(awk -v k="$hwm" 'BEGIN{printf "%.1f", k/1024}')" \
    "$(val t_change_ms "$base.page2.txt")" "$(val t_full_ms "$base.page2.txt")" >>"$OUT/results.tsv"
  echo "# $name run $run: $(tail -1 "$OUT/results.tsv" | cut -f3-)" >&2
}

printf 'player\trun\tt_map\tt_paint\tt_text\tt_full\ttext_cpu\tidle_cpu\tx_idle\thwm_mb\tclk_chg\tclk_full\n' \
  >"$OUT/results.tsv"
echo "# $(date -u +%FT%TZ) $(uname -r), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
for i in "${!EXES[@]}"; do echo "# $i: ${EXES[$i]}" >&2; done

first=1
[ "$WARMUP" = 1 ] && first=0
IFS=, read -r -a scene_list <<<"$SCENES"
for run in $(seq "$first" "$RUNS"); do
  for scene in "${scene_list[@]}"; do
    for i in "${!EXES[@]}"; do run_one "$i" "$scene" "$run"; done
  done
done
echo "# load at the end $(cut -d' ' -f1-3 /proc/loadavg)" >&2

python3 - "$OUT/results.tsv" <<'EOF'
import sys, statistics
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1])]
head, rows = rows[0], rows[1:]
cols = head[2:]
names = []
for r in rows:
    if r[0] not in names: names.append(r[0])
print("| exe:scene | runs | " + " | ".join(cols) + " |")
print("|---" * (len(cols) + 2) + "|")
for n in names:
    rs = [r for r in rows if r[0] == n and r[1] != "0" and r[2] != "FAIL"]
    fails = sum(1 for r in rows if r[0] == n and r[2] == "FAIL")
    cells = []
    for i, c in enumerate(cols):
        v = [float(r[i + 2]) for r in rs if r[i + 2] not in ("", "-1", "-1.0")]
        if not v: cells.append("-"); continue
        fmt = (lambda x: "%.0f" % x) if c.startswith(("t_", "clk")) else (lambda x: "%.1f" % x)
        cells.append("%s [%s-%s]" % (fmt(statistics.median(v)), fmt(min(v)), fmt(max(v))))
    print("| %s | %d%s | %s |" % (n, len(rs), " (%d failed)" % fails if fails else "", " | ".join(cells)))
EOF
