#!/usr/bin/env bash
# Checks that the C and C++ sources follow .clang-format; with --fix, formats
# them in place. The generated code page tables are left as generated.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run -Werror)
[ "${1:-}" = "--fix" ] && mode=(-i)
git ls-files -z -- '*.c' '*.h' '*.cpp' '*.hpp' \
    ':!:platform/encoding/sp81CodePageTables.cpp' ':!:fuzz/corpus/*' |
    xargs -0 -r -n 16 -P "$(nproc)" clang-format --style=file "${mode[@]}"
