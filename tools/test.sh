#!/bin/sh
# Builds and runs the test suite of a preset (default: debug) with its
# workflow, after installing the Debian packages it needs when some are
# missing (tools/install-deps.sh), then lists each skipped test with its
# reason. Exits with the workflow's status.
# Usage: tools/test.sh [preset]     e.g. debug, asan, clang-release, aarch64
set -u
cd "$(dirname "$0")/.." || exit 1
preset=${1:-debug}
case $preset in
aarch64 | sparc64 | s390x | ppc64le | riscv64) groups="test cross-$preset" ;;
clang | clang-release) groups="test clang" ;;
*) groups="test" ;;
esac
# shellcheck disable=SC2086
if ! tools/install-deps.sh $groups; then
    command -v cmake >/dev/null 2>&1 || exit 1
    echo "test.sh: going on without them; the build stops where it needs one"
fi

junit=build/$preset/Testing/ctest-junit.xml
rm -f "$junit"
cmake --workflow --preset "$preset"
status=$?
if [ -f "$junit" ]; then
    if command -v python3 >/dev/null 2>&1; then
        python3 tools/ctest-report.py "build/$preset"
    else
        echo "test.sh: no python3 to list the skip reasons; they are in build/$preset/Testing/Temporary/LastTest.log"
    fi
fi
exit $status
