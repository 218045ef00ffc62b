#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the library, the
# stand-ins, the launcher and the tools, using the compile commands of a
# configured build directory (default build/debug). Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/debug}
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json (configure first)" >&2; exit 2; }
git ls-files -z -- 'clientrte/*.cpp' 'platform/*.cpp' 'install/*.cpp' 'tools/*.cpp' |
    xargs -0 -r -n 4 -P "$(nproc)" clang-tidy --quiet -p "$build"
