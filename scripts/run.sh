#!/bin/bash
# Sets up (installs what is missing, builds) and runs the main job: the library
# against a simulated board, then KRDCtl in a window (or under Xvfb, leaving a
# screenshot) and in batch mode.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
build="${KR_BUILD_DIR:-$here/build}"
sim="$build/sim"

(
  export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all LC_ALL=C.UTF-8 LANG=C.UTF-8 KRX_SIM_PIPE=krx-run
  "$here/scripts/wine-server.sh"
  trap '"$build/wine-run" "$sim/krxsimctl.exe" quit >/dev/null 2>&1 || true; wineserver -k 2>/dev/null || true' EXIT
  # Settings again (they live in the server), and Wine's own background services
  # brought up now, detached from any program's output.
  "$here/scripts/wine-prefix.sh" "$WINEPREFIX" </dev/null >/dev/null 2>&1
  run() { echo "\$ $*"; "$build/wine-run" "$@" || true; }

  echo "== The board interface library, no board attached (hardware build) =="
  run "$build/bin/krprobe.exe" GetVersion OpenEx 2 0 0

  echo "== The same library calls against the default simulated board =="
  "$build/wine-run" "$sim/krxdevhost.exe" --profile "$sim/boards.txt" --pipe krx-run &
  "$build/wine-run" "$sim/krxsimctl.exe" --wait 20 ping >/dev/null
  run "$sim/krprobe.exe" GetBoardInfo 0 0 64 1 OpenEx 2 0 0 KRBVersionInfo 3 \
      I2CBlockWrite 0x10 0x20 AABBCC 0 I2CBlockRead 0x10 0x20 3 0 Close 2
  echo "\$ krxsimctl log board0   (the wire log of these calls)"
  "$build/wine-run" "$sim/krxsimctl.exe" log board0 | tail -n 12
)

"$here/control/run-krdctl.sh"
