#!/usr/bin/env bash
# Checks that every C++ source under src/, tests/, bench/ and tools/ is formatted as
# .clang-format says (clang-format 14); lists each file that is not and exits non-zero.
# `scripts/check_format.sh --fix` formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
FORMAT="${CLANG_FORMAT:-clang-format-14}"
command -v "$FORMAT" > /dev/null || FORMAT=clang-format
if ! "$FORMAT" --version | grep -q 'version 14\.'; then
    echo "check_format: clang-format 14 is needed (set CLANG_FORMAT to its path)" >&2
    exit 2
fi
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
    'tools/*.cpp' 'tools/*.h')
if [ "${1:-}" = "--fix" ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$FORMAT" -i --style=file
    exit 0
fi
# clang-format names each file it would change in its warnings ("<file>:<line>:<col>: error:").
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
    xargs -0 -n 50 "$FORMAT" --dry-run -Werror --style=file 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ ${#bad[@]} -gt 0 ]; then
    echo "Not formatted as .clang-format says (scripts/check_format.sh --fix formats them):"
    printf '  %s\n' "${bad[@]}"
    exit 1
fi
echo "check_format: ${#files[@]} files formatted"
