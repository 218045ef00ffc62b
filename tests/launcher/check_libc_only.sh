#!/bin/sh
# Fails when the program $1 needs a shared library other than libc, the
# dynamic loader and a sanitizer runtime, or carries a module of clientrte.
set -eu
needed=$(readelf -d "$1" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
echo "needed: $needed"
others=$(printf '%s\n' "$needed" | grep -Ev '^(libc\.so|ld-linux|ld64|libasan|libubsan|libtsan)' || true)
if [ -n "$others" ]; then
    echo "needs more than libc: $others"
    exit 1
fi
if nm "$1" | grep -q '_force_data'; then
    echo "holds modules of clientrte"
    exit 1
fi
