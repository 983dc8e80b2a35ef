#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (AddressSanitizer and UBSan on) and
# runs each one for a while on a copy of its corpus (tests/fuzz/corpus/<name>/).
#
#   scripts/fuzz.sh [seconds per target, default 60] [target name ...]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
shift || true
scripts/deps.sh
BUILD=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSTONEROW_FUZZ=ON -DSTONEROW_TESTS=OFF -DSTONEROW_BENCH=OFF >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in tests/fuzz/*.cc; do targets+=("$(basename "$f" .cc)"); done
fi
cmake --build "$BUILD" --target $(printf 'fuzz_%s ' "${targets[@]}")
export ASAN_OPTIONS="detect_leaks=1"
# The harnesses write their inputs to files in a scratch folder under $TMPDIR (the level
# reader syncs each write): a memory-backed folder, where there is one, keeps the runs quick.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# Targets whose corpus also starts from the game's own content files.
declare -A CONTENT_CORPUS=([effect_reader]=content/effects)
status=0
for t in "${targets[@]}"; do
  work=$(mktemp -d)
  [ -d "tests/fuzz/corpus/$t" ] && cp -r "tests/fuzz/corpus/$t/." "$work/"
  [ -n "${CONTENT_CORPUS[$t]:-}" ] && cp "${CONTENT_CORPUS[$t]}"/* "$work/"
  echo "== $t (${SECONDS_EACH}s)"
  if ! "$BUILD/fuzz_$t" -max_total_time="$SECONDS_EACH" -max_len=20000 "$work" >/dev/null 2>"$work.log"; then
    echo "FAILED: $t (log: $work.log)"; status=1
  else
    grep -E "^Done|^#[0-9]+.*DONE" "$work.log" | tail -1
  fi
  rm -rf "$work"
done
exit $status
