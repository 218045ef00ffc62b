#!/bin/sh
# Builds the example clients (C++ and C) as a client project would and runs
# them: against the installed package with find_package or with pkg-config,
# or from the project's source as a subproject (FetchContent, SOURCE_DIR).
# Usage: consume.sh cmake|pkg-config|subproject <prefix> <project source dir> <work dir>
#                   <c compiler> <c++ compiler> [<sanitizers the library was built with>]
set -eu
how=$1 prefix=$2 src=$3 work=$4 cc=$5 cxx=$6 sanitize=${7:-}
here=$(cd "$(dirname "$0")" && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
rm -rf "$work"
mkdir -p "$work"

# run <log> <command...>: the command's output goes to the log, shown on failure.
run() {
    log=$1
    shift
    "$@" >"$log" 2>&1 || { cat "$log"; echo "failed: $*" >&2; exit 1; }
}

# An instrumented library needs its sanitizer runtime in the client's link.
link_sanitize=""
[ -z "$sanitize" ] || link_sanitize="-fsanitize=$sanitize"

case "$how" in
cmake)
    run "$work/configure.log" cmake -S "$src/examples" -B "$work" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_EXE_LINKER_FLAGS="$link_sanitize"
    run "$work/build.log" cmake --build "$work" --parallel "$jobs"
    "$work/clientrte_example"
    "$work/clientrte_example_c"
    ;;
pkg-config)
    PKG_CONFIG_PATH="$prefix/lib/pkgconfig" ; export PKG_CONFIG_PATH
    # shellcheck disable=SC2046,SC2086
    run "$work/build.log" "$cxx" -std=c++17 -o "$work/clientrte_example" "$src"/examples/*.cpp \
        $(pkg-config --cflags clientrte) $(pkg-config --libs clientrte) $link_sanitize
    # shellcheck disable=SC2046,SC2086
    run "$work/build-c.log" "$cc" -std=c11 -o "$work/clientrte_example_c" "$src/examples/client.c" \
        $(pkg-config --cflags clientrte) $(pkg-config --libs clientrte) $link_sanitize
    "$work/clientrte_example"
    "$work/clientrte_example_c"
    ;;
subproject)
    # The client's own warning flags, with -Werror: the library builds clean under them.
    flags="-Wall -Wextra -Wpedantic -Werror"
    run "$work/configure.log" cmake -S "$here/subproject" -B "$work" -DCLIENTRTE_SOURCE_DIR="$src" \
        -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCLIENTRTE_SANITIZE="$sanitize"
    run "$work/build.log" cmake --build "$work" --parallel "$jobs"
    "$work/examples/clientrte_example"
    "$work/examples/clientrte_example_c"
    "$work/consumer_levels"
    ;;
*)
    echo "unknown way to consume: $how" >&2; exit 2 ;;
esac
