#!/bin/sh
# Runs every built fuzz target for a bounded time on its committed corpus and
# fails on the first finding. New inputs go to a scratch copy, not to the corpus.
# Usage: fuzz/run.sh <build dir> [seconds per target, default 30]
# A longer run of one target, keeping what it finds in a corpus of your own:
#   mkdir -p work && build/fuzz/fuzz/<name>_fuzzer -max_total_time=600 \
#       [-dict=fuzz/<name>.dict] work fuzz/corpus/<name>
set -eu
build=$1 seconds=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for bin in "$build"/fuzz/*_fuzzer; do
    [ -x "$bin" ] || continue
    name=$(basename "$bin" _fuzzer)
    corpus="$here/corpus/$name"
    mkdir -p "$scratch/$name"
    dict=""
    [ -f "$here/$name.dict" ] && dict="-dict=$here/$name.dict"
    echo "== $name: ${seconds}s"
    # shellcheck disable=SC2086
    # An input that runs for more than 10 seconds counts as a finding (a hang).
    if ! "$bin" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$scratch/" \
            $dict "$scratch/$name" "$corpus" >"$scratch/$name.log" 2>&1; then
        tail -n 60 "$scratch/$name.log"
        status=1
    else
        grep -E 'stat::number_of_executed_units|Done' "$scratch/$name.log" | tail -n 2 || true
    fi
done
exit $status
