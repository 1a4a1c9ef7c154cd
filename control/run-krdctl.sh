#!/bin/bash
# Runs KRDCtl against the default simulated board (sim/profiles/boards.txt):
#  1. interactively (scripts/show.sh): in a window when a display is there,
#     until that window is closed, otherwise under Xvfb, leaving a screenshot
#     of the main dialog (krdctl-main.png);
#  2. in batch mode: KRDCtl -file control/samples/camera-init.txt, showing the
#     board's registers before and after and the commands that reached it.
# The build must hold KRDCtl_sim, krxdevhost, krxsimctl and the simulated library.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KR_BUILD_DIR:-$here/build}"
sim="$build/sim"
out="${KR_SCREENSHOT:-$PWD/krdctl-main.png}"
export WINEDEBUG=-all LC_ALL=C.UTF-8 LANG=C.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml=" KRX_SIM_PIPE=krdctl-run
wine="$here/scripts/wine-cmd"

echo "== KRDCtl against the default simulated board =="
# In a window of its own prefix (X11 graphics driver): on the display until
# it is closed, or under Xvfb for a screenshot.
if [ -n "${DISPLAY:-}" ]; then
  KR_BUILD_DIR="$build" "$here/scripts/show.sh" KRDCtl
else
  KR_BUILD_DIR="$build" "$here/scripts/show.sh" KRDCtl --screenshot "$out"
fi

echo "== Batch run: KRDCtl -file control/samples/camera-init.txt =="
# No window is needed: the build's own prefix (null graphics driver) serves.
export WINEPREFIX="$build/wineprefix"
wineserver -p || true
trap 'wineserver -k 2>/dev/null || true' EXIT
"$wine" "$sim/krxdevhost.exe" --profile "$sim/boards.txt" --pipe krdctl-run &
"$wine" "$sim/krxsimctl.exe" --wait 20 ping >/dev/null
echo "\$ krxsimctl read board0 i2c:0x10 0 0x30   (before)"
"$wine" "$sim/krxsimctl.exe" read board0 i2c:0x10 0 0x30
"$wine" "$sim/krxsimctl.exe" log board0 clear >/dev/null
# A copy of the samples: the program writes its INI file where it runs.
batch="$(mktemp -d)"
cp "$here/control/samples/"* "$batch/"
status=0
( cd "$batch" && timeout 60 "$wine" "$sim/KRDCtl.exe" -file camera-init.txt ) || status=$?
rm -rf "$batch"
echo "exit status: $status (0: no error reported; n > 0: n - 1 errors)"
echo "\$ krxsimctl read board0 i2c:0x10 0 0x30   (after)"
"$wine" "$sim/krxsimctl.exe" read board0 i2c:0x10 0 0x30
echo "\$ krxsimctl read board0 fpga 0x10000000 4"
"$wine" "$sim/krxsimctl.exe" read board0 fpga 0x10000000 4
echo "\$ krxsimctl log board0   (register commands of the run)"
"$wine" "$sim/krxsimctl.exe" log board0 | grep -E " OUT .* : (01|08|00 20) " || true
"$wine" "$sim/krxsimctl.exe" quit >/dev/null || true
