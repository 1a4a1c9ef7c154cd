#!/bin/bash
# Runs the libFuzzer targets of the native build (scripts/native.sh builds
# them) for a bounded time each, from their seed corpora and dictionaries, and
# fails on any finding: a crash, a sanitizer report, a leak, an input that
# takes longer than the time-out, or one that needs too much memory.
#
#   scripts/fuzz.sh [-t seconds-per-target] [-j parallel-targets] [target...]
#
# Defaults: 20 seconds, 2 targets at a time, every target. Inputs that reach
# new code collect in build-native/fuzz/work/<target>/ and are kept between
# runs, so a longer run builds on the earlier ones; a finding is written to
# build-native/fuzz/findings/<target>/ and printed with the command that
# replays it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KR_NATIVE_BUILD_DIR:-$here/build-native}"
seconds=20
jobs=2
while getopts "t:j:" option; do
  case "$option" in
    t) seconds="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    *) sed -n '8p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

manifest="$build/fuzz/targets.txt"
if [ ! -f "$manifest" ]; then
  echo "No fuzz targets: build the native build first (scripts/native.sh)." >&2
  exit 2
fi
logs="$build/fuzz/logs"
mkdir -p "$logs"

# One target: fuzz_<name> over its kept inputs and its seed corpus.
run_target() {
  local name="$1" binary="$2" corpus="$3" dict="$4" max_len="$5"
  local work="$build/fuzz/work/$name" findings="$build/fuzz/findings/$name"
  mkdir -p "$work" "$findings"
  rm -f "$findings"/*
  local options=(-max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$findings/")
  [ "$dict" != "-" ] && options+=(-dict="$dict")
  # A small quarantine: each input's memory is freed at its end, and the
  # default one (256 MB) costs half the speed in page faults.
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
    "$binary" "${options[@]}" "$work" "$corpus" >"$logs/$name.log" 2>&1
}

names=()
while read -r name binary corpus dict max_len; do
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then
    continue
  fi
  names+=("$name")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  echo "fuzz: $name for ${seconds}s"
  ( if run_target "$name" "$binary" "$corpus" "$dict" "$max_len"; then echo 0; else echo $?; fi >"$logs/$name.status" ) &
done <"$manifest"
wait
if [ ${#names[@]} -eq 0 ]; then
  echo "No such fuzz target: $*" >&2
  exit 2
fi

# Executions and coverage of each target, then the findings in full.
failed=()
printf '%-24s %12s %9s %7s %8s %7s  %s\n' target executions exec/s cov features corpus result
for name in "${names[@]}"; do
  log="$logs/$name.log"
  status="$(cat "$logs/$name.status")"
  executions="$(sed -n 's/^stat::number_of_executed_units: //p' "$log" | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: //p' "$log" | tail -1)"
  last="$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 || true)"
  cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")"
  features="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")"
  corpus="$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")"
  result=ok
  if [ "$status" != 0 ]; then
    result="FINDING (exit $status)"
    failed+=("$name")
  fi
  printf '%-24s %12s %9s %7s %8s %7s  %s\n' "$name" "${executions:-?}" "${rate:-?}" "${cov:-?}" \
         "${features:-?}" "${corpus:-?}" "$result"
done
for name in "${failed[@]}"; do
  echo
  echo "=== $name: $logs/$name.log"
  grep -v -E '^(#[0-9]+|INFO:|stat::)' "$logs/$name.log" | tail -60
  for artifact in "$build/fuzz/findings/$name"/*; do
    [ -e "$artifact" ] && echo "replay: $(grep -E "^$name " "$manifest" | cut -d' ' -f2) $artifact"
  done
done
[ ${#failed[@]} -eq 0 ]
