#!/bin/sh
# Installs the Debian packages that a group of this project's commands needs,
# when some are missing: the one list of them. tools/kit.sh, tools/test.sh and
# .ci/run call it; it is quiet when nothing is missing.
#
# Usage: tools/install-deps.sh [--list] GROUP...
#   kit            build the kit and its example clients
#   test           build and run the test suite (the oracles included)
#   clang          the clang presets and the fuzz targets
#   tidy           tools/check-format.sh and tools/tidy.sh
#   bench          the benchmarks
#   cross-ARCH     a cross preset run under qemu: ARCH is aarch64, sparc64,
#                  s390x, ppc64le or riscv64
#   ci             everything .ci/run uses
# --list prints the packages of the groups, one a line, and installs nothing.
#
# Installs with apt-get as root, or through sudo. Exits with 1 after saying
# what to do when it cannot: no apt-get (not Debian), or neither root nor sudo.
set -eu

usage() {
    sed -n '6,15s/^# \{0,1\}//p' "$0" >&2
    exit 2
}

packages() {
    case $1 in
    kit) echo cmake ninja-build g++ binutils ;;
    test) echo cmake ninja-build g++ binutils make pkgconf python3 libgtest-dev libgmock-dev \
        libssl-dev libicu-dev ;;
    clang) echo clang libclang-rt-14-dev ;;
    tidy) echo clang-format clang-tidy ;;
    bench) echo libbenchmark-dev ;;
    cross-ppc64le) echo googletest qemu-user-static g++-powerpc64le-linux-gnu ;;
    cross-aarch64 | cross-sparc64 | cross-s390x | cross-riscv64)
        echo googletest qemu-user-static "g++-${1#cross-}-linux-gnu" ;;
    ci) for g in kit test clang tidy bench cross-aarch64 cross-sparc64 cross-s390x; do
        packages "$g"
    done ;;
    *) echo "install-deps.sh: unknown group: $1" >&2; usage ;;
    esac
}

list=0
if [ "${1:-}" = --list ]; then
    list=1
    shift
fi
[ $# -gt 0 ] || usage

wanted=""
for group in "$@"; do
    for p in $(packages "$group"); do
        case " $wanted " in
        *" $p "*) ;;
        *) wanted="$wanted $p" ;;
        esac
    done
done
if [ $list = 1 ]; then
    # shellcheck disable=SC2086 # one package a word
    printf '%s\n' $wanted
    exit 0
fi

groups="$*"
if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "install-deps ($groups): no apt-get here, so nothing is checked or installed. This needs"
    echo "  what these Debian packages give:$wanted"
    echo "  install their counterparts with this system's package manager if the build stops."
    exit 1
fi

missing=""
for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
        missing="$missing $p"
done
[ -n "$missing" ] || exit 0

echo "install-deps ($groups): missing Debian packages:$missing"
if [ "$(id -u)" -eq 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root=sudo
else
    echo "install-deps: cannot install them: not root and no sudo. Ask an administrator to run"
    echo "  apt-get install --no-install-recommends$missing"
    echo "  then run this command again."
    exit 1
fi
echo "install-deps: installing them with ${as_root:+sudo }apt-get"
export DEBIAN_FRONTEND=noninteractive
# shellcheck disable=SC2086 # one package a word
if ! $as_root apt-get update -qq || ! $as_root apt-get install -y -q --no-install-recommends $missing; then
    echo "install-deps: apt-get failed (output above). To install by hand, as root:"
    echo "  apt-get update && apt-get install --no-install-recommends$missing"
    exit 1
fi
