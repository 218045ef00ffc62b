#!/bin/sh
# Fails when a test has a CTest name that differs from build to build or says
# nothing: a printed parameter ("GetParam() = ...", "104-byte object <...>")
# or the bare index of a parameterised suite that has no name generator. Such
# names cannot be copied from one log to the next or handed to ctest -R and
# --rerun-failed. The names are the ones ctest lists for the build, the
# discovered GoogleTest cases among them.
# Usage: check_test_names.sh <ctest> <python3> <tests build dir>
set -eu
ctest=$1 python=$2 dir=$3
names=$("$ctest" --test-dir "$dir" --show-only=json-v1 | "$python" -c '
import json, sys
for test in json.load(sys.stdin)["tests"]:
    print(test["name"])')
if [ -z "$names" ]; then
    echo "ctest lists no tests under $dir"
    exit 1
fi
total=$(printf '%s\n' "$names" | grep -c .)
bad=$(printf '%s\n' "$names" |
      grep -E 'GetParam|TypeParam|-byte object| #|/[0-9]+(\.|$)' || true)
if [ -n "$bad" ]; then
    n=$(printf '%s\n' "$bad" | wc -l)
    echo "$n of $total test names show a parameter instead of a case name:"
    printf '%s\n' "$bad" | cut -c1-160 | sed 's/^/    /'
    echo "give the suite a name generator (INSTANTIATE_TEST_SUITE_P's fourth argument)"
    exit 1
fi
echo "$total test names, all stable"
