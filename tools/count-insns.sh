#!/usr/bin/env bash
# Counts the guest instructions that the UTF-8 <-> UTF-16 conversions execute
# under qemu user-mode emulation, at each vector level, and prints them per
# conversion beside the scalar level's. Under an emulator time says nothing
# about the target processor; the instruction count is exact and repeatable.
#
# Each case and level runs bench/encoding_insns twice, with a repeat count of
# 0 (the set-up and one first conversion) and of N; the difference divided by
# N is one conversion. qemu logs every translation block it enters (-d exec,
# with chaining off so that no block goes unlogged) and the instructions of
# each block when it translates it (-d in_asm); the sum over the entered
# blocks is the count. --exact makes every block one instruction instead and
# counts the entries (the same numbers, several times slower).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    cat <<'EOF'
usage: tools/count-insns.sh [options] [case...]
  --arch ARCH    aarch64 (default), x86_64, or another cmake/toolchains/ARCH-linux-gnu.cmake
  --build DIR    build folder (default build/insns-ARCH), configured optimised when new
  --repeat N     counted conversions per run (default 4)
  --bytes N      UTF-8 size of each corpus (default: the program's, 64 KiB)
  --levels L     levels to count, comma-separated, the first the reference of the
                 ratio column (default: every level the program has, scalar first)
  --exact        one instruction per translation block, counting block entries
  case           WAY/CORPUS as `encoding_insns --list` names them (default: all)
EOF
}

arch=aarch64 build="" repeat=4 bytes="" levels="" exact=0 cases=()
while [ $# -gt 0 ]; do
    case $1 in
    --arch) arch=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --bytes) bytes=$2; shift 2 ;;
    --levels) levels=${2//,/ }; shift 2 ;;
    --exact) exact=1; shift ;;
    -h | --help) usage; exit 0 ;;
    -*) usage >&2; exit 2 ;;
    *) cases+=("$1"); shift ;;
    esac
done
case $repeat in '' | *[!0-9]* | 0) echo "count-insns: --repeat takes a count above 0" >&2; exit 2 ;; esac
build=${build:-build/insns-$arch}

# The emulator: x86-64 runs the native build under qemu with every extension
# qemu models; a cross target takes the emulator its toolchain file names.
config=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCLIENTRTE_BUILD_BENCH=ON -DCLIENTRTE_BUILD_TESTS=OFF
    -DCLIENTRTE_BUILD_EXAMPLES=OFF -DCLIENTRTE_BUILD_LAUNCHER=OFF -DCLIENTRTE_CONSUMER_TEST=OFF)
if [ "$arch" = x86_64 ]; then
    [ "$(uname -m)" = x86_64 ] || { echo "count-insns: x86_64 needs an x86-64 build machine" >&2; exit 2; }
    emu=(qemu-x86_64-static -cpu max)
else
    toolchain=cmake/toolchains/$arch-linux-gnu.cmake
    [ -f "$toolchain" ] || { echo "count-insns: no $toolchain" >&2; exit 2; }
    line=$(sed -n 's/^set(CMAKE_CROSSCOMPILING_EMULATOR \(.*\))$/\1/p' "$toolchain")
    IFS=';' read -r -a emu <<<"$line"
    config+=(--toolchain "$toolchain")
fi
command -v "${emu[0]}" >/dev/null || { echo "count-insns: ${emu[0]} not found (Debian: qemu-user-static)" >&2; exit 2; }

if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" "${config[@]}" >/dev/null
fi
cmake --build "$build" --target encoding_insns -j8 >/dev/null
prog=$build/bench/encoding_insns

list=$("${emu[@]}" "$prog" --list)
if [ ${#cases[@]} -eq 0 ]; then
    mapfile -t cases < <(sed -n 's/^case //p' <<<"$list")
fi
for c in "${cases[@]}"; do
    grep -qxF "case $c" <<<"$list" || { echo "count-insns: no case $c (see $prog --list)" >&2; exit 2; }
done
for l in $levels; do
    grep -qxF "level $l" <<<"$list" || { echo "count-insns: no level $l on $arch (see $prog --list)" >&2; exit 2; }
done
[ -n "$levels" ] || levels=$(sed -n 's/^level //p' <<<"$list" | tr '\n' ' ')

if [ "$exact" = 1 ]; then
    step=-singlestep  # renamed in later qemu releases
    if "${emu[0]}" -h | grep -q -- -one-insn-per-tb; then
        step=-one-insn-per-tb
    fi
    trace=("$step" -d "nochain,exec")
else
    trace=(-d "nochain,exec,in_asm")
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# count CASE LEVEL REPEAT: the instructions of one run; the program's line
# in $tmp/out.
count() {
    "${emu[@]}" "${trace[@]}" -D /dev/fd/3 "$prog" "$1" "$2" "$3" ${bytes:+"$bytes"} 3>&1 >"$tmp/out" 2>"$tmp/err" |
        awk -v insize=$((1 - exact)) '
        # A block of -d in_asm: "IN:", one line per instruction, a blank line.
        /^IN:/ { inblk = 1; first = ""; n = 0; next }
        inblk && /^0x[0-9a-fA-F]+:/ {
            a = tolower(substr($1, 3)); sub(/:$/, "", a); sub(/^0+/, "", a)
            if (first == "") first = a
            n++
            next
        }
        inblk { if (first != "") size[first] = n; inblk = 0 }
        # An entered block: "Trace N: host [cs_base/pc/flags/cflags] symbol".
        /^Trace / {
            if (!insize) { total++; next }
            split($0, f, /[\[\/\]]/); pc = tolower(f[3]); sub(/^0+/, "", pc)
            if (!(pc in size)) { unknown++ }
            total += size[pc]
        }
        END {
            if (unknown) { print "count-insns: " unknown " blocks entered without their size" > "/dev/stderr"; exit 1 }
            printf "%.0f\n", total
        }'
}

first=${levels%% *}
printf '%-20s %-7s %12s %9s %8s\n' case level insns insns/B "/$first"
status=0
for c in "${cases[@]}"; do
    ref="" sum=""
    for l in $levels; do
        if ! base=$(count "$c" "$l" 0) || ! full=$(count "$c" "$l" "$repeat"); then
            echo "count-insns: $c at $l failed: $(cat "$tmp/err")" >&2
            status=1
            continue
        fi
        read -r _ _ _ src _ check <"$tmp/out"
        src=${src#source=}
        # Every level writes what the first one wrote.
        if [ -z "$sum" ]; then
            sum=$check
        elif [ "$check" != "$sum" ]; then
            echo "count-insns: $c at $l writes other output than at the first level" >&2
            status=1
        fi
        per=$(((full - base) / repeat))
        ref=${ref:-$per}
        awk -v c="$c" -v l="$l" -v n="$per" -v b="$src" -v s="$ref" \
            'BEGIN { printf "%-20s %-7s %12d %9.2f %8.2f\n", c, l, n, n / b, n / s }'
    done
done
exit $status
