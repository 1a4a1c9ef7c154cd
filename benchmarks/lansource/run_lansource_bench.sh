#!/bin/sh
# The LAN source's receive rates on loopback under Wine, beside a plain
# receive loop, with the native player as sender (3 seconds a phase unless
# given): for 1,400- and 8,000-byte datagrams and 640x480 and 1920x1080 UYVY
# frames, first as fast as the sender can, then at 80 % and 60 % of the plain
# loop's ceiling.
#   run_lansource_bench.sh <build folder> [seconds per phase]
set -eu
BUILD="$(cd "${1:-build}" && pwd)"
SECONDS_PER_PHASE="${2:-3}"
PLAYER="$BUILD/native/lanplayer/lanplayer"
[ -x "$PLAYER" ] || { echo "no native player at $PLAYER (build the tree first)"; exit 1; }
# The sender reports each of its runs on its own line; only the table is kept.
"$BUILD/wine-run" "$BUILD/bin/lansource_bench.exe" "$PLAYER" "$SECONDS_PER_PHASE" | grep -v "^sent "
