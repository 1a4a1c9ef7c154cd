# earlier_libraries.sh - sourced by the benchmark scripts: builds the
# simulated-board libraries of an earlier commit once, from its files (git
# archive), and names where they are.
#   earlier_library_folder <source root> <build folder> <benchmark> <commit> <target...>
# prints the earlier build's folder (<build folder>/benchmarks/<benchmark>/<commit>/build);
# the targets (KRCTL_API_sim, KRX05API_sim) are built there when their files are missing.
earlier_library_folder() {
    root=$1 build=$2 bench=$3 commit=$4
    shift 4
    short="$(git -C "$root" rev-parse --short "$commit")"
    old="$build/benchmarks/$bench/$short"
    missing=0
    for target in "$@"; do
        [ -f "$old/build/sim/${target%_sim}.dll" ] || missing=1
    done
    if [ $missing = 1 ]; then
        rm -rf "$old"
        mkdir -p "$old/src"
        git -C "$root" archive "$short" | tar -x -C "$old/src"
        cmake -S "$old/src" -B "$old/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$old/src/cmake/toolchain-mingw64.cmake" \
            -DCMAKE_BUILD_TYPE=Release >/dev/null
        ninja -C "$old/build" "$@" >/dev/null
    fi
    echo "$old/build"
}

# The Windows path of a file of this machine.
winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }
