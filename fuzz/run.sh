#!/usr/bin/env bash
# Runs every built fuzz target for a bounded time on its committed corpus and
# fails on any finding. New inputs go to a scratch copy, not to the corpus.
# As many targets run at once as the process may use CPUs (nproc, which
# honours taskset; FUZZ_JOBS overrides it), each on one CPU, so every target
# gets its full time; each target's report is printed when it ends.
# Usage: fuzz/run.sh <build dir> [seconds per target, default 30]
# A longer run of one target, keeping what it finds in a corpus of your own:
#   mkdir -p work && build/fuzz/fuzz/<name>_fuzzer -max_total_time=600 \
#       [-dict=fuzz/<name>.dict] work fuzz/corpus/<name>
set -eu
build=$1 seconds=${2:-30} jobs=${FUZZ_JOBS:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# fuzz NAME BIN: one bounded run; its report goes to $scratch/NAME.report.
fuzz() {
    local name=$1 bin=$2 dict=""
    mkdir -p "$scratch/$name"
    [ -f "$here/$name.dict" ] && dict="-dict=$here/$name.dict"
    # An input that runs for more than 10 seconds counts as a finding (a hang).
    # shellcheck disable=SC2086
    if ! "$bin" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
            -artifact_prefix="$scratch/$name." $dict "$scratch/$name" "$here/corpus/$name" \
            >"$scratch/$name.log" 2>&1; then
        { echo "== $name: ${seconds}s: FINDING"; tail -n 60 "$scratch/$name.log"; } >"$scratch/$name.report"
        return 1
    fi
    { echo "== $name: ${seconds}s"
      grep -E 'stat::number_of_executed_units|Done' "$scratch/$name.log" | tail -n 2 || true
    } >"$scratch/$name.report"
}

declare -A running=()
status=0
# reap: waits for one run to end and prints its report.
reap() {
    local pid
    wait -n -p pid "${!running[@]}" || status=1
    cat "$scratch/${running[$pid]}.report"
    unset "running[$pid]"
}

for bin in "$build"/fuzz/*_fuzzer; do
    [ -x "$bin" ] || continue
    [ ${#running[@]} -lt "$jobs" ] || reap
    name=$(basename "$bin" _fuzzer)
    fuzz "$name" "$bin" &
    running[$!]=$name
done
while [ ${#running[@]} -gt 0 ]; do
    reap
done
exit $status
