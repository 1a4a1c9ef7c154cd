#!/bin/bash
# The native sanitizer build (native/): configures and builds it into
# build-native/ with the host's clang, then runs its table tests under
# AddressSanitizer and UndefinedBehaviorSanitizer. Arguments go to CTest.
# Exits non-zero on any failure or finding.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KR_NATIVE_BUILD_DIR:-$here/build-native}"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here/native" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=
fi
cmake --build "$build"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
cd "$build"
ctest --output-on-failure -j "${KR_TEST_JOBS:-$(nproc)}" "$@"
