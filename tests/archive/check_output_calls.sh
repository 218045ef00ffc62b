#!/bin/sh
# Only the modules that print may call the C library's output functions:
# the message output (printf, vprintf, putchar) and the abort message
# (write). Every other module of libclientrte.a prints, if at all, through
# them or the runtime's message printers. modules.txt marks the modules that
# print with "prints"; each of them must still call an output function, so
# that the marks stay exact.
# Usage: check_output_calls.sh <nm> <libclientrte.a> <modules.txt>
set -eu
nm=$1 lib=$2 list=$3
# Output functions and streams, with the forms the compiler and the C
# library's headers may turn calls into (puts for printf, putc for putchar,
# the _chk forms under _FORTIFY_SOURCE).
output='printf|vprintf|putchar|putchar_unlocked|puts|putc|_IO_putc|__overflow|fputc|fputs|fwrite|fprintf|vfprintf|dprintf|vdprintf|perror|write|writev|pwrite|__printf_chk|__vprintf_chk|__fprintf_chk|__vfprintf_chk|__dprintf_chk|stdout|stderr|_ZSt4cout|_ZSt4cerr|_ZSt4clog'
calls=$("$nm" -u -A "$lib" | sed -nE "s/^.*:([^:]+): +U ($output)\$/\\1 \\2/p")
fail=0
printing=$(awk '!/^#/ && / prints( |$)/ {print $1}' "$list")
while read -r member sym; do
    [ -n "$member" ] || continue
    mod=${member%%.*}
    if printf '%s\n' "$printing" | grep -qx "$mod"; then
        echo "    $mod: $sym"
    else
        echo "$mod calls $sym but is not a module that prints"; fail=1
    fi
done <<EOF_CALLS
$calls
EOF_CALLS
for mod in $printing; do
    if ! printf '%s\n' "$calls" | grep -q "^$mod\\."; then
        echo "$mod is marked as printing but calls no output function"; fail=1
    fi
done
exit $fail
