#!/bin/sh
# A program's start on the library's account, LoadLibrary to the first reply,
# with the libraries of earlier commits (by default the one before the record
# of owed replies came in) and with this build's, taking turns in one run; the
# load average before and after.
#   run_startup_bench.sh <build folder> [rounds] [earlier commit...]
# Each earlier commit's two simulated-board libraries are built once, from its
# files (git archive), in <build folder>/benchmarks/startup/<commit>.
set -eu
here="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$(cd "${1:-build}" && pwd)"
ROUNDS="${2:-20}"
[ $# -ge 2 ] && shift 2 || shift $#
if [ $# -eq 0 ]; then
    added="$(git -C "$here" log --diff-filter=A --format=%H -- library/ExchangeRecord.cpp | tail -n 1)"
    set -- "$added^"
fi
. "$here/benchmarks/common/earlier_libraries.sh"
CURRENT=""
LEGACY=""
for commit in "$@"; do
    OLD="$(earlier_library_folder "$here" "$BUILD" startup "$commit" KRCTL_API_sim KRX05API_sim)"
    echo "libraries of $(git -C "$here" rev-parse --short "$commit"): $(git -C "$here" log -1 --format=%s "$commit" | cut -c1-100)"
    CURRENT="$CURRENT $(winpath "$OLD/sim/KRCTL_API.dll")"
    LEGACY="$LEGACY $(winpath "$OLD/sim/KRX05API.dll")"
done
ninja -C "$BUILD" krx_startup_bench >/dev/null
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# The paths hold no spaces: the build folder's are Z: paths of this checkout.
# shellcheck disable=SC2086
"$BUILD/wine-run" "$BUILD/sim/krx_startup_bench.exe" "$ROUNDS" \
    $CURRENT "$(winpath "$BUILD/sim/KRCTL_API.dll")" $LEGACY "$(winpath "$BUILD/sim/KRX05API.dll")"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
