#!/bin/sh
# Builds the example client against an installed package and runs it.
# Usage: consume.sh cmake|pkg-config <prefix> <example source dir> <work dir> <c++ compiler>
set -eu
how=$1 prefix=$2 src=$3 work=$4 cxx=$5
rm -rf "$work"
mkdir -p "$work"
case "$how" in
cmake)
    cmake -S "$src" -B "$work" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" >"$work/configure.log"
    cmake --build "$work" >"$work/build.log"
    "$work/clientrte_example"
    ;;
pkg-config)
    PKG_CONFIG_PATH="$prefix/lib/pkgconfig" ; export PKG_CONFIG_PATH
    # shellcheck disable=SC2046
    "$cxx" -std=c++17 -o "$work/clientrte_example" "$src"/*.cpp \
        $(pkg-config --cflags clientrte) $(pkg-config --libs clientrte)
    "$work/clientrte_example"
    ;;
*)
    echo "unknown way to consume: $how" >&2; exit 2 ;;
esac
