#!/bin/sh
# Fails when a discovered GoogleTest case has a CTest name that differs from
# build to build or says nothing: a printed parameter ("GetParam() = ...",
# "104-byte object <...>") or the bare index of a parameterised suite that
# has no name generator. Such names cannot be copied from one log to the next
# or handed to ctest -R and --rerun-failed.
# Usage: check_test_names.sh <tests build dir>
set -eu
dir=$1
files=$(find "$dir" -name '*_tests.cmake' | sort)
if [ -z "$files" ]; then
    echo "no discovered test lists under $dir"
    exit 1
fi
# shellcheck disable=SC2086
names=$(sed -n 's/^add_test( *\[=*\[\([^]]*\)\]=*\].*/\1/p' $files)
total=$(printf '%s\n' "$names" | grep -c . || true)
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
