#!/bin/sh
# A program's start on the library's account, LoadLibrary to the first reply,
# with this build's libraries and with those of an earlier commit (by default
# the one before the record of owed replies came in), taking turns in one run;
# the load average before and after.
#   run_startup_bench.sh <build folder> [rounds] [earlier commit]
# The earlier commit's two simulated-board libraries are built once, from its
# files (git archive), in <build folder>/benchmarks/startup/<commit>.
set -eu
here="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$(cd "${1:-build}" && pwd)"
ROUNDS="${2:-20}"
if [ $# -ge 3 ]; then
    BEFORE="$(git -C "$here" rev-parse --short "$3")"
else
    added="$(git -C "$here" log --diff-filter=A --format=%H -- library/ExchangeRecord.cpp | tail -n 1)"
    BEFORE="$(git -C "$here" rev-parse --short "$added^")"
fi
OLD="$BUILD/benchmarks/startup/$BEFORE"
if [ ! -f "$OLD/build/sim/KRCTL_API.dll" ] || [ ! -f "$OLD/build/sim/KRX05API.dll" ]; then
    rm -rf "$OLD"
    mkdir -p "$OLD/src"
    git -C "$here" archive "$BEFORE" | tar -x -C "$OLD/src"
    cmake -S "$OLD/src" -B "$OLD/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$OLD/src/cmake/toolchain-mingw64.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    ninja -C "$OLD/build" KRCTL_API_sim KRX05API_sim >/dev/null
fi
ninja -C "$BUILD" krx_startup_bench >/dev/null
winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }
echo "earlier libraries: $BEFORE; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$BUILD/wine-run" "$BUILD/sim/krx_startup_bench.exe" "$ROUNDS" \
    "$(winpath "$OLD/build/sim/KRCTL_API.dll")" "$(winpath "$BUILD/sim/KRCTL_API.dll")" \
    "$(winpath "$OLD/build/sim/KRX05API.dll")" "$(winpath "$BUILD/sim/KRX05API.dll")"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
