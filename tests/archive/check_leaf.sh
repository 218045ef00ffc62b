#!/bin/sh
# Checks that the atomic and barrier primitives of libclientrte.a are leaf
# routines without a stack frame: their disassembly neither calls nor moves
# or stores through the stack pointer. The patterns are per processor;
# another processor skips (status 77).
# Usage: check_leaf.sh <ar> <objdump> <libclientrte.a> <processor>
set -eu
ar=$1 objdump=$2 lib=$3 processor=$4
case "$processor" in
    x86_64 | AMD64) frame='(push|pop|call|enter|leave|,%rsp$)' ;;
    aarch64 | arm64) frame='(\bbl\b|\bblr\b|\bsp\b)' ;;
    sparc64) frame='(\bsave\b|\bcall\b|%sp\b)' ;;
    s390x) frame='(%r15|brasl|basr)' ;;
    ppc64le | ppc64) frame='(\br1\b|mflr|\bbl\b|bctrl)' ;;
    riscv64) frame='(\bsp\b|\bcall\b|\bjal\b|jalr\s+ra)' ;;
    *) echo "no frame pattern for $processor"; exit 77 ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$ar" x "$lib"
fail=0 seen=0
for m in $("$ar" t "$lib"); do
    case "$m" in RTESys_AsmAtomic.* | RTESys_AsmBarrier.*) ;; *) continue ;; esac
    seen=$((seen + 1))
    # Instruction lines only: "  <address>:<tab><instruction>".
    "$objdump" -d --no-show-raw-insn "$m" | grep -E '^ *[0-9a-f]+:' > "$m.dis"
    if grep -E "$frame" "$m.dis" > "$m.frame"; then
        echo "$m: stack frame or call:"; sed 's/^/    /' "$m.frame"; fail=1
    else
        echo "$m: $(wc -l < "$m.dis") instructions, no stack frame"
    fi
done
if [ "$seen" -ne 2 ]; then
    echo "found $seen primitive modules, want 2"; fail=1
fi
exit $fail
