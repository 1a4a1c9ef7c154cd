#!/bin/bash
# Shows a dialog program in a real window:
#
#   scripts/show.sh KRDCtl|KRDUpdater [--profile FILE] [--board NAME] [--screenshot FILE] [-- ARGUMENTS...]
#   scripts/show.sh sensor [--screenshot FILE] [-- SENSORHOST ARGUMENTS...]
#
# KRDCtl and KRDUpdater (their builds in sim/) run against a device host of
# their own, started with the profile (default sim/profiles/boards.txt; the
# boards' memory files are kept beside it). --board NAME detaches every other
# board of the profile, so the program opens that one without asking. The
# program runs in a folder of its own (a copy of control/samples for KRDCtl),
# where it writes its INI file; ARGUMENTS go to it (-debug, say). While it
# runs, krxsimctl reaches the host from the same prefix on the pipe
# KRX_SIM_PIPE (default krx-show), naming a board of the profile (board0 of
# the default one):
#   WINEPREFIX=build/wineprefix-x11 scripts/wine-cmd build/sim/krxsimctl.exe --pipe krx-show log board0
# "sensor" opens the IMX219 dialog in sensorhost, the capture application in
# miniature of the tests, whose capture filter has a model of the extension
# unit and the sensor behind it (no board); ZelExtensionPlugin is registered
# first. SENSORHOST ARGUMENTS preset sensor registers (RRRR=VV) or spoil the
# unit (see tests/sensorplugin/SensorHost.cpp). At the end it prints every
# write that reached the sensor.
#
# With a display and no --screenshot, the window opens there and the script
# waits until it is closed. Otherwise it runs under Xvfb, waits for the
# program's first window, writes a screenshot of the screen (FILE, else
# PROGRAM.png in the current folder) and ends the program. At its end it
# stops the prefix's Wine server (wineserver -k): every program still running
# in build/wineprefix-x11 ends with it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KR_BUILD_DIR:-$here/build}"
wine="$here/scripts/wine-cmd"
. "$here/scripts/x11-prefix.sh"

usage() {
  sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

[ $# -ge 1 ] || usage
program="$1"
shift
profile="" board="" screenshot="" args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --profile) [ $# -ge 2 ] || usage; profile="$2"; shift 2 ;;
    --board) [ $# -ge 2 ] || usage; board="$2"; shift 2 ;;
    --screenshot) [ $# -ge 2 ] || usage; screenshot="$2"; shift 2 ;;
    --) shift; args=("$@"); break ;;
    *) usage ;;
  esac
done
case "$program" in
  KRDCtl|KRDUpdater) windows="$program|Select Board" ;;
  sensor) windows="IMX219 Setting"
          [ -z "$profile$board" ] || { echo "show.sh: the sensor dialog has no board to choose" >&2; exit 2; } ;;
  *) usage ;;
esac

# Under Xvfb: the same script again, with a screen of its own.
if [ -z "${KR_SHOW_SCREEN:-}" ] && { [ -n "$screenshot" ] || [ -z "${DISPLAY:-}" ]; }; then
  screenshot="$(realpath -m "${screenshot:-$PWD/$program.png}")"
  [ -z "$profile" ] || profile="$(realpath "$profile")"
  set -- "$program" --screenshot "$screenshot"
  [ -z "$profile" ] || set -- "$@" --profile "$profile"
  [ -z "$board" ] || set -- "$@" --board "$board"
  exec env KR_SHOW_SCREEN=xvfb xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@" -- "${args[@]}"
fi

kr_x11_prefix "$build"
export KRX_SIM_PIPE="${KRX_SIM_PIPE:-krx-show}"
work="$(mktemp -d)"
finish() {
  [ "$program" = sensor ] || "$wine" "$build/sim/krxsimctl.exe" quit >/dev/null 2>&1 || true
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
wineserver -p || true

if [ "$program" = sensor ]; then
  "$wine" regsvr32 /s "$(winepath -w "$build/bin/ZelExtensionPlugin.dll")"
  command=("$build/bin/sensorhost.exe" "$(winepath -w "$work/sensor-writes.txt")" "${args[@]}")
else
  sim="$build/sim"
  "$wine" "$sim/krxdevhost.exe" --profile "${profile:-$sim/boards.txt}" &
  "$wine" "$sim/krxsimctl.exe" --wait 20 ping >/dev/null
  if [ -n "$board" ]; then
    found=0
    while read -r name _; do
      if [ "$name" = "$board" ]; then found=1; else "$wine" "$sim/krxsimctl.exe" detach "$name" >/dev/null; fi
    done < <("$wine" "$sim/krxsimctl.exe" list | tr -d '\r' | tail -n +2)
    [ "$found" = 1 ] || { echo "show.sh: no board $board in the profile" >&2; exit 1; }
  fi
  [ "$program" = KRDCtl ] && cp "$here/control/samples/"* "$work/"
  command=("$sim/$program.exe" "${args[@]}")
fi

( cd "$work" && "$wine" "${command[@]}" ) &
app=$!
if [ -z "$screenshot" ]; then
  wait $app || true
else
  # The program's first window shown (or the board selection), then a moment to draw.
  shown() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | grep -E "\"($windows)" | awk '{print $1}'); do
      xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && return 0
    done
    return 1
  }
  for _ in $(seq 1 120); do
    shown && break
    kill -0 $app 2>/dev/null || break
    sleep 0.5
  done
  sleep "${KR_SCREENSHOT_SETTLE:-2}"
  import -window root "$screenshot"
  echo "screenshot: $screenshot"
  kill $app 2>/dev/null || true
fi
if [ "$program" = sensor ]; then
  echo "sensor writes (register=value):"
  cat "$work/sensor-writes.txt" 2>/dev/null || true
fi
