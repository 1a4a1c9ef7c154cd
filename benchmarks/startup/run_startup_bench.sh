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
winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }
CURRENT=""
LEGACY=""
for commit in "$@"; do
    short="$(git -C "$here" rev-parse --short "$commit")"
    OLD="$BUILD/benchmarks/startup/$short"
    if [ ! -f "$OLD/build/sim/KRCTL_API.dll" ] || [ ! -f "$OLD/build/sim/KRX05API.dll" ]; then
        rm -rf "$OLD"
        mkdir -p "$OLD/src"
        git -C "$here" archive "$short" | tar -x -C "$OLD/src"
        cmake -S "$OLD/src" -B "$OLD/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$OLD/src/cmake/toolchain-mingw64.cmake" \
            -DCMAKE_BUILD_TYPE=Release >/dev/null
        ninja -C "$OLD/build" KRCTL_API_sim KRX05API_sim >/dev/null
    fi
    echo "libraries of $short: $(git -C "$here" log -1 --format=%s "$short" | cut -c1-100)"
    CURRENT="$CURRENT $(winpath "$OLD/build/sim/KRCTL_API.dll")"
    LEGACY="$LEGACY $(winpath "$OLD/build/sim/KRX05API.dll")"
done
ninja -C "$BUILD" krx_startup_bench >/dev/null
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# The paths hold no spaces: the build folder's are Z: paths of this checkout.
# shellcheck disable=SC2086
"$BUILD/wine-run" "$BUILD/sim/krx_startup_bench.exe" "$ROUNDS" \
    $CURRENT "$(winpath "$BUILD/sim/KRCTL_API.dll")" $LEGACY "$(winpath "$BUILD/sim/KRX05API.dll")"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
