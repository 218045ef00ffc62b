#!/bin/sh
# Checks the object modules of libclientrte.a the way what(1) would list them:
# every member is a known module, present once, and every module that carries
# identification has both "@(#)<module> " strings and exports
# <module>_force_data and <module>_force_whatinfo.
# Usage: check_archive.sh <ar> <nm> <libclientrte.a> <modules.txt>
set -eu
ar=$1 nm=$2 lib=$3 list=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
cd "$work"
"$ar" x "$lib"
members=$("$ar" t "$lib")
dups=$(printf '%s\n' "$members" | sort | uniq -d)
if [ -n "$dups" ]; then
    echo "members present more than once: $dups"; fail=1
fi
for m in $members; do
    mod=${m%%.*}
    line=$(grep -E "^$mod( |\$)" "$list" || true)
    if [ -z "$line" ]; then
        echo "$m: not a module of the library"; fail=1; continue
    fi
    case "$line" in *noident*) continue ;; esac
    id=$(printf '%s' "$mod" | tr '-' '_')
    n=$(LC_ALL=C grep -a -o "@(#)$mod [^[:cntrl:]]*" "$m" | wc -l)
    if [ "$n" -lt 2 ]; then
        echo "$m: $n identification strings, want 2"; fail=1
    else
        LC_ALL=C grep -a -o "@(#)$mod [^[:cntrl:]]*" "$m" | sed 's/^/    /'
    fi
    for f in force_data force_whatinfo; do
        if ! "$nm" --defined-only "$m" | grep -qE " T ${id}_$f\$"; then
            echo "$m: ${id}_$f not exported"; fail=1
        fi
    done
done
exit $fail
