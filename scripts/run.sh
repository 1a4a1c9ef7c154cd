#!/bin/bash
# Sets up (installs what is missing, builds) and runs the main job.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
build="${KR_BUILD_DIR:-$here/build}"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all LC_ALL=C.UTF-8 LANG=C.UTF-8
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
# Settings again (they live in the server), and Wine's own background services
# brought up now, detached from any test's output.
"$here/scripts/wine-prefix.sh" "$WINEPREFIX" </dev/null >/dev/null 2>&1
run() { echo "\$ krprobe $*"; "$build/wine-run" "$build/bin/krprobe.exe" "$@" || true; }

echo "== The board interface library (hardware build) =="
run GetVersion
run OpenEx 2 0 0
run --no-init OpenEx 2 0 0
run --codes
