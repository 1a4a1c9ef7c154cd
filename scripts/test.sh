#!/bin/bash
# Sets up (installs what is missing, builds) and runs every test under Wine,
# then the native sanitizer build's table tests (scripts/native.sh) and, in a
# full run (no arguments), each fuzz target for 20 seconds (scripts/fuzz.sh).
# Arguments go to CTest. Exits non-zero on any failure or finding.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
build="${KR_BUILD_DIR:-$here/build}"

# One persistent wineserver for the whole run: each program then starts in a
# fraction of a second. It is stopped whatever the outcome.
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all LC_ALL=C.UTF-8 LANG=C.UTF-8
"$here/scripts/wine-server.sh"
trap 'wineserver -k 2>/dev/null || true' EXIT
# Settings again (they live in the server), and Wine's own background services
# brought up now, detached from any test's output.
"$here/scripts/wine-prefix.sh" "$WINEPREFIX" </dev/null >/dev/null 2>&1
# Wine starts its desktop process from the first program that needs a desktop,
# and that process keeps the program's error output open for as long as any
# program uses the desktop: a test would wait for the other tests' windows. A
# program that holds the desktop for the whole run, started here, brings the
# desktop up now, detached from every test's output; the tests start once it
# is there.
# On a busy machine, or the first time after the prefix was made, that can take
# a while; a desktop that is not there after two minutes is reported.
"$here/scripts/wine-cmd" notepad.exe </dev/null >/dev/null 2>&1 &
desktop=
for _ in $(seq 600); do
  for pid in $(pgrep -f 'explorer.exe /desktop'); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && desktop=$pid && break 2
  done
  sleep 0.2
done
[ -n "$desktop" ] || echo "test.sh: Wine's desktop did not come up within 120 s; tests that show windows may wait for each other" >&2

cd "$build"
status=0
ctest --output-on-failure -j "${KR_TEST_JOBS:-$(nproc)}" "$@" || status=1
"$here/scripts/native.sh" "$@" || status=1
if [ $# -eq 0 ]; then
  "$here/scripts/fuzz.sh" -t 20 -j 2 || status=1
fi
exit $status
