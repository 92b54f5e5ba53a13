#!/usr/bin/env bash
# A fuzzing campaign anyone can repeat:
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/, then runs every executable named
# *_fuzzer there -- or only the TARGETs named -- for SECONDS each (default 60),
# one after the other. Each starts from the inputs it found before
# (build-fuzz/corpus/TARGET) and the kept seeds (fuzz/corpus/TARGET, only
# read), with fuzz/NAME.dict when there is one for TARGET NAME_fuzzer.
#
# Prints for each target how many inputs it ran and how many a second, and the
# path of every input that crashed, hung or ran out of memory; exits non-zero
# when there was one. To keep a crash as a regression input, see
# fuzz/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2
  exit 2
fi
shift $(($# > 0 ? 1 : 0))

build=build-fuzz
if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is missing (apt-get install clang-14 libclang-rt-14-dev)" >&2
  exit 2
fi
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
mkdir -p "$build"
quietly() {  # runs a step, showing its output only when it fails
  if ! "$@" >"$build/step.log" 2>&1; then
    cat "$build/step.log" >&2
    exit 2
  fi
}
if [[ ! -f $build/CMakeCache.txt ]]; then
  quietly cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DWASHI_BENCH=OFF "${launcher[@]}"
fi
if ! grep -q '^WASHI_HAVE_LIBFUZZER:INTERNAL=1' "$build/CMakeCache.txt"; then
  echo "fuzz.sh: clang has no libFuzzer here (apt-get install libclang-rt-14-dev)" >&2
  exit 2
fi
quietly cmake --build "$build" --target fuzzers -j "$(nproc)"

targets=("$@")
if ((${#targets[@]} == 0)); then
  while IFS= read -r path; do targets+=("$(basename "$path")"); done < <(
    find "$build/fuzz" -maxdepth 1 -type f -executable -name '*_fuzzer' | sort)
fi
if ((${#targets[@]} == 0)); then
  echo "fuzz.sh: no *_fuzzer built in $build/fuzz" >&2
  exit 2
fi

failed=0
printf '%-24s %12s %10s %10s  %s\n' target inputs inputs/s "per CPU s" findings
for target in "${targets[@]}"; do
  fuzzer=$build/fuzz/$target
  if [[ ! -x $fuzzer ]]; then
    echo "fuzz.sh: no fuzzer $target in $build/fuzz" >&2
    failed=1
    continue
  fi
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  log=$build/logs/$target.log
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  seeds=()
  [[ -d fuzz/corpus/$target ]] && seeds=("fuzz/corpus/$target")
  options=(-max_total_time="$seconds" -timeout=30 -print_final_stats=1 -artifact_prefix="$findings/")
  dictionary=fuzz/${target%_fuzzer}.dict
  [[ -f $dictionary ]] && options+=(-dict="$dictionary")

  before=$(find "$findings" -type f | sort)
  # The fuzzer's own CPU time, apart from whatever else the machine runs.
  TIMEFORMAT='%U %S'
  cpu=$( { time "$fuzzer" "$corpus" "${seeds[@]}" "${options[@]}" >"$log" 2>&1 || true; } 2>&1)
  inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  perCpu=$(awk -v n="${inputs:-0}" -v t="$cpu" 'BEGIN { split(t, c, " "); s = c[1] + c[2];
                                                     printf "%d", (s > 0 ? n / s : 0) }')
  new=$(comm -13 <(echo "$before") <(find "$findings" -type f | sort) | sed '/^$/d')
  if [[ -n $new ]]; then
    printf '%-24s %12s %10s %10s  %s\n' "$target" "${inputs:-?}" "${rate:-?}" "$perCpu" "see $log"
    while IFS= read -r file; do echo "    $file"; done <<<"$new"
    failed=1
  elif [[ -z $inputs ]]; then
    printf '%-24s %12s %10s %10s  %s\n' "$target" ? ? ? "did not finish: see $log"
    failed=1
  else
    printf '%-24s %12s %10s %10s  %s\n' "$target" "$inputs" "$rate" "$perCpu" none
  fi
done
exit "$failed"
