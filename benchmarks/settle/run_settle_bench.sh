#!/bin/sh
# What a board its record cannot vouch for costs the next program's first
# command, with the libraries of earlier commits (by default the one before
# the board proved itself in step with a probe) and with this build's, taking
# turns in one run; the load average before and after.
#   run_settle_bench.sh <build folder> [rounds] [earlier commit...]
# KR_SETTLE_CASES names the cases to run (krx_settle_bench's --cases; default
# all). Each earlier commit's simulated-board library is built once, from its
# files (git archive), in <build folder>/benchmarks/settle/<commit>.
set -eu
here="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$(cd "${1:-build}" && pwd)"
ROUNDS="${2:-10}"
[ $# -ge 2 ] && shift 2 || shift $#
if [ $# -eq 0 ]; then
    added="$(git -C "$here" log --diff-filter=A --format=%H -- library/ProveInStep.cpp | tail -n 1)"
    set -- "$added^"
fi
. "$here/benchmarks/common/earlier_libraries.sh"
EARLIER=""
for commit in "$@"; do
    OLD="$(earlier_library_folder "$here" "$BUILD" settle "$commit" KRCTL_API_sim)"
    echo "library of $(git -C "$here" rev-parse --short "$commit"): $(git -C "$here" log -1 --format=%s "$commit" | cut -c1-100)"
    EARLIER="$EARLIER $(winpath "$OLD/sim/KRCTL_API.dll")"
done
ninja -C "$BUILD" krx_settle_bench KRCTL_API_sim >/dev/null
# The paths hold no spaces: the build folder's are Z: paths of this checkout.
# shellcheck disable=SC2086
"$BUILD/wine-run" "$BUILD/sim/krx_settle_bench.exe" "$ROUNDS" "--cases=${KR_SETTLE_CASES:-none,deleted,short,lost,turns}" \
    $EARLIER "$(winpath "$BUILD/sim/KRCTL_API.dll")"
