#!/bin/sh
# Tests clientrte-what: the strings it finds and where they end, markers and
# strings across its 64 KiB reads, -s, the exit status, the link-time sections
# it leaves out, and what it lists for the library archive and a program
# linked with it.
# Usage: check_what.sh <clientrte-what> <nm> <libclientrte.a> <modules.txt> [<program>]
# CLIENTRTE_EMULATOR, when set, runs the tool (a cross build's qemu).
set -u
tool=$1 nm=$2 lib=$3 list=$4 program=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
tab=$(printf '\t')

what() { ${CLIENTRTE_EMULATOR:-} "$tool" "$@"; }

# expect <name> <status> <expected stdout file> what-arguments...
expect() {
    name=$1 status=$2 want=$3
    shift 3
    what "$@" >"$work/out" 2>"$work/err"
    rc=$?
    if [ "$rc" -ne "$status" ]; then
        echo "FAIL $name: exit status $rc, want $status"; cat "$work/err"; fail=1
    elif [ -n "$want" ] && ! cmp -s "$work/out" "$want"; then
        echo "FAIL $name: output differs"; diff "$want" "$work/out"; fail=1
    else
        echo "ok   $name"
    fi
}

# Every end of a string, and a string that the end of the file cuts off.
f=$work/ends
printf '@(#)alpha one\000junk@(#)beta\n@(#)gamma"x@(#)delta>y@(#)eps\\z@(#)zeta' >"$f"
printf '%s:\n\talpha one\n\tbeta\n\tgamma\n\tdelta\n\teps\n\tzeta\n' "$f" >"$work/want"
expect "strings and their ends" 0 "$work/want" "$f"
printf '%s:\n\talpha one\n' "$f" >"$work/want"
expect "-s stops at the first string" 0 "$work/want" -s "$f"

# Markers that start over, an empty string, a marker cut off by the end.
f=$work/partial
printf '@@(#)x\000@(@(#)y\000(#)no\000@(#)\000@(#' >"$f"
printf '%s:\n\tx\n\ty\n\t\n' "$f" >"$work/want"
expect "markers that start over" 0 "$work/want" "$f"

# A marker split at every point across a 64 KiB boundary, and a string that
# runs across one: marker i starts i bytes before the end of read i.
f=$work/boundaries
: >"$f"
printf '%s:\n' "$f" >"$work/want"
at=0
for i in 1 2 3 4 5; do
    head -c $((i * 65536 - i - at)) /dev/zero >>"$f"
    printf '@(#)split %s\000' "$i" >>"$f"
    at=$(($(wc -c <"$f")))
    printf '\tsplit %s\n' "$i" >>"$work/want"
done
expect "markers and strings across reads" 0 "$work/want" "$f"

# Several files: each gets its heading; nothing found is status 1.
printf 'no marker here\n' >"$work/plain"
: >"$work/empty"
printf '%s:\n%s:\n' "$work/plain" "$work/empty" >"$work/want"
expect "nothing found" 1 "$work/want" "$work/plain" "$work/empty"
printf '%s:\n%s:\n\tsplit 1\n' "$work/plain" "$work/boundaries" >"$work/want"
expect "found in one of two files" 0 "$work/want" -s "$work/plain" "$work/boundaries"

# A file that cannot be read: status 2 and its name in the message; the
# others are still listed.
printf '%s:\n\talpha one\n' "$work/ends" >"$work/want"
expect "missing file" 2 "$work/want" -s "$work/missing" "$work/ends"
grep -q "^clientrte-what: $work/missing: No such file or directory\$" "$work/err" ||
    { echo "FAIL missing file: message: $(cat "$work/err")"; fail=1; }
expect "directory" 2 /dev/null "$work"
grep -q "^clientrte-what: $work: Is a directory\$" "$work/err" ||
    { echo "FAIL directory: message: $(cat "$work/err")"; fail=1; }
if [ "$(id -u)" -ne 0 ]; then  # root reads any file
    printf '@(#)secret\n' >"$work/locked"
    chmod 000 "$work/locked"
    expect "file without read permission" 2 /dev/null "$work/locked"
    grep -q "^clientrte-what: $work/locked: Permission denied\$" "$work/err" ||
        { echo "FAIL file without read permission: message: $(cat "$work/err")"; fail=1; }
fi
expect "no file" 2 /dev/null
grep -q '^usage: clientrte-what \[-s\] FILE' "$work/err" || { echo "FAIL no file: no usage"; fail=1; }
expect "unknown option" 2 /dev/null -x "$work/ends"
printf '%s:\n\talpha one\n' "$work/ends" >"$work/want"
expect "-- ends the options" 0 "$work/want" -s -- "$work/ends"

# ELF objects and archives made here, byte by byte. Their link-time sections
# are left out; damaged headers make the tool read every byte.
# num <bytes> <value>: an unsigned field in the byte order of $data (1 little,
# 2 big endian).
num() {
    i=0
    while [ "$i" -lt "$1" ]; do
        if [ "$data" -eq 1 ]; then s=$((i * 8)); else s=$((($1 - 1 - i) * 8)); fi
        printf '%b' "\\0$(printf %o $((($2 >> s) & 255)))"
        i=$((i + 1))
    done
}
# make_elf <file> <class: 1 for 32, 2 for 64 bits> <byte order> <pad>
#          [<section> [<more>]]:
# an object with .rodata "real" and a string that runs into a link-time
# section (default .gnu.lto_.x), whose bytes ("ta@(#)lto", then <pad> NULs)
# come before .data "after"; <more> is added to the size its header gives.
make_elf() {
    data=$3 pad=$4 lname=${5:-.gnu.lto_.x}
    if [ "$2" -eq 1 ]; then w=4 eh=52 sh=40; else w=8 eh=64 sh=64; fi
    lto=$((eh + 16)) dat=$((eh + 26 + pad)) str=$((eh + 36 + pad))
    dname=$((10 + ${#lname})) sname=$((16 + ${#lname}))
    shoff=$((str + sname + 10))
    # section <name> <type> <offset> <size>
    section() { num 4 "$1"; num 4 "$2"; num $w 0; num $w 0; num $w "$3"; num $w "$4"
                num 4 0; num 4 0; num $w 1; num $w 0; }
    {
        printf '\177ELF'
        num 1 "$2"; num 1 "$3"; num 1 1; num 1 0; num 4 0; num 4 0
        num 2 1; num 2 0; num 4 1; num $w 0; num $w 0; num $w $shoff
        num 4 0; num 2 $eh; num 2 0; num 2 0; num 2 $sh; num 2 5; num 2 4
        printf '@(#)real\000@(#)cut'
        printf 'ta@(#)lto\000'
        head -c "$pad" /dev/zero
        printf '@(#)after\000'
        printf '\000.rodata\000%s\000.data\000.shstrtab\000' "$lname"
        section 0 0 0 0
        section 1 1 "$eh" 16
        section 9 1 "$lto" $((10 + pad + ${6:-0}))
        section "$dname" 1 "$dat" 10
        section "$sname" 3 "$str" $((sname + 10))
    } >"$1"
}
# member <archive> <name> <file> [<size field>]: appends an archive member,
# padded to an even length.
member() {
    size=$(wc -c <"$3")
    printf '%-16s%-12s%-6s%-6s%-8s%-10s`\n' "$2" 0 0 0 644 "${4:-$size}" >>"$1"
    cat "$3" >>"$1"
    if [ $((size % 2)) -eq 1 ]; then printf '\n' >>"$1"; fi
}
# make_ar <archive> [<size field of the first object>]: an archive with a
# symbol table, long names, a 64-bit little-endian object, a text file and a
# 32-bit big-endian object (each of an odd size).
make_ar() {
    make_elf "$work/a.o" 2 1 0
    make_elf "$work/b.o" 1 2 0
    printf '\000\000\000\000' >"$work/symbols"
    printf 'a-long-object-name.o/\n' >"$work/names"
    printf '@(#)text\n' >"$work/text"
    printf '!<arch>\n' >"$1"
    member "$1" / "$work/symbols"
    member "$1" // "$work/names"
    member "$1" /0 "$work/a.o" "${2:-}"
    member "$1" text/ "$work/text"
    member "$1" b.o/ "$work/b.o"
}
left_out='\treal\n\tcut\n\tafter\n'
all_bytes='\treal\n\tcutta@(#)lto\n\tafter\n'
# made <case> <strings listed, a printf format>: checks the list for $f.
f=$work/made
made() {
    printf "%s:\\n$2" "$f" >"$work/want"
    expect "$1" 0 "$work/want" "$f"
}
while read -r class order section; do
    make_elf "$f" "$class" "$order" 0 "$section"
    made "ELF object ($class $order $section)" "$left_out"
done <<FORMS
1 1 .gnu.lto_.x
1 2 .gnu.debuglto_.debug_str
2 1 .gnu.debuglto_.debug_str
2 2 .gnu.lto_.x
FORMS
make_elf "$f" 2 2 140000
made "a left-out section across reads" "$left_out"
make_ar "$f"
made "archive" "$left_out\ttext\n$left_out"
make_elf "$work/o" 2 1 0
head -c 400 "$work/o" >"$f"
made "truncated ELF object" "$all_bytes"
make_elf "$f" 1 1 0 .gnu.lto_.x 100000
made "ELF section past the end" "$all_bytes"
make_ar "$f" 9999
made "archive member past the end" "$all_bytes\ttext\n$all_bytes"
make_ar "$f" 45x
made "archive member size not a number" "$all_bytes\ttext\n$all_bytes"

# The tool names itself (debugging information may hold a copy), and holds
# no other marker.
expect "its own identification" 0 "" "$tool"
{ grep -q "^${tab}clientrte-what [0-9]" "$work/out" &&
      ! grep "^$tab" "$work/out" | grep -v "^${tab}clientrte-what [0-9]"; } ||
    { echo "FAIL own identification:"; cat "$work/out"; fail=1; }

# modules_with <file>: the modules of modules.txt whose <id>_force_data the
# file defines.
modules_with() {
    "$nm" --defined-only "$1" 2>/dev/null | awk '{print $NF}' | sort -u >"$work/syms"
    grep -v '^#' "$list" | awk '{print $1}' | while read -r mod; do
        id=$(printf '%s' "$mod" | tr '-' '_')
        if grep -qx "${id}_force_data" "$work/syms"; then echo "$mod"; fi
    done
}

# check_modules <name> <file>: the tool lists exactly the two strings of
# each module the file holds, "<module> <source> <date>" and
# "<module> <command>", and veo401's " non-Unicode"; nothing else.
check_modules() {
    name=$1 file=$2
    before=$fail
    modules_with "$file" >"$work/mods"
    n=$(wc -l <"$work/mods")
    if [ "$n" -eq 0 ]; then
        echo "FAIL $name: no identified module in $file"; fail=1; return
    fi
    what "$file" >"$work/out" 2>"$work/err"
    rc=$?
    [ "$rc" -eq 0 ] || { echo "FAIL $name: exit status $rc"; cat "$work/err"; fail=1; }
    cp "$work/out" "$work/rest"
    while read -r mod; do
        grep -qE "^$tab$mod $mod\\.[a-zA-Z]+ [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\$" "$work/out" ||
            { echo "FAIL $name: no source and date string of $mod"; fail=1; }
        [ "$(grep -c "^$tab$mod " "$work/out")" -eq 2 ] ||
            { echo "FAIL $name: not two strings of $mod"; fail=1; }
        grep -v "^$tab$mod " "$work/rest" >"$work/rest2"
        mv "$work/rest2" "$work/rest"
    done <"$work/mods"
    if grep -qx veo401 "$work/mods"; then
        grep -qx "$tab non-Unicode" "$work/rest" || { echo "FAIL $name: no veo401 non-Unicode"; fail=1; }
    fi
    if grep -v -x -e "$file:" -e "$tab non-Unicode" "$work/rest"; then
        echo "FAIL $name: strings above belong to no module"; fail=1
    fi
    [ "$fail" -ne "$before" ] || echo "ok   $name: $n modules, $(grep -c "^$tab" "$work/out") strings"
}

check_modules "the library archive" "$lib"
expected=$(grep -v '^#' "$list" | grep -cv noident)
[ "$(wc -l <"$work/mods")" -eq "$expected" ] ||
    { echo "FAIL the archive holds $(wc -l <"$work/mods") identified modules, want $expected"; fail=1; }
# Link-time optimisation drops the unused _force_ functions by which the
# modules of a program are told apart (their strings stay; a test of ven69-a
# checks that), so the program is checked only without it.
if [ -n "$program" ] && [ -n "${CLIENTRTE_WHAT_LTO:-}" ]; then
    echo "skip a program linked with the library: modules not told apart after LTO"
elif [ -n "$program" ]; then
    check_modules "a program linked with the library" "$program"
    what -s "$program" >"$work/out"
    if [ "$(grep -c "^$tab" "$work/out")" -eq 1 ]; then
        echo "ok   -s on the program"
    else
        echo "FAIL -s on the program"; fail=1
    fi
fi
exit $fail
