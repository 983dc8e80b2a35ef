#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (under Xvfb, with SDL's dummy audio).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
# Compiler cache entries are shared between checkouts of the repository.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
BUILD=build/test
# Every test program runs whole, all its tests in one process, twice: in its own order and
# shuffled (label "whole"), so that no test leans on state another left or on a test that
# ran before it; the end-to-end scenarios and the auto-player's plays run each in a process
# of their own (label "each"). The game and the tests compile in batches of sources (a fresh
# build takes far less time; a developer's own build keeps the option off). The test
# "FormatCheck" (scripts/check_format.sh) fails on any source not formatted as .clang-format says.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTONEROW_SANITIZE=ON -DSTONEROW_WHOLE_TESTS=ON \
  -DSTONEROW_UNITY_BUILD=ON -DSTONEROW_FORMAT_CHECK=ON
cmake --build "$BUILD"

export SDL_AUDIODRIVER=dummy
# intercept_tls_get_addr=0: the sanitizer's record of a thread's dynamic TLS blocks, made from
# the results of __tls_get_addr, comes out wrong for the GL driver's compiler library (libLLVM)
# on this system (a block "at 0x5a5c" of many gigabytes), and LeakSanitizer's exit-time scan
# then crashes on it ("Tracer caught signal 11"). Without the record the blocks are still
# scanned: they are heap blocks that the thread's block table, itself reached from its static
# TLS, points to.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe

# The shuffled runs take their order from one seed a run, chosen here and printed (and again
# at the end when a test failed): `STONEROW_SHUFFLE_SEED=<seed> ./test.sh` repeats that order.
# GoogleTest reads it from GTEST_RANDOM_SEED (1 to 99999); only the shuffled runs use it.
SEED="${STONEROW_SHUFFLE_SEED:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}"
export GTEST_RANDOM_SEED="$SEED"
echo "Shuffled runs use the seed $SEED (STONEROW_SHUFFLE_SEED=$SEED ./test.sh repeats their order)"

ROOT="$PWD"
cd "$BUILD"
# The other programs' tests are also registered one by one, each in a process of its own
# (label "single"), for a developer: without arguments they are left out (the whole runs hold
# them); `./test.sh -R <name>` picks among all.
if [ $# -eq 0 ]; then set -- -LE single; fi
# Every test runs once. A test that failed is run once more, with the same seed, only to
# tell a fault that comes and goes from one that stays: either way the run fails, and the
# tests that passed only on their retry are listed at the end. The one exception is a test
# named in tests/quarantine.txt (with the reason it comes and goes and the issue of its
# mend): its pass on the retry counts.
set +e
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$(nproc)" "$@"
status=$?
set -e
[ $status -eq 0 ] && exit 0
FAILED_LOG=Testing/Temporary/LastTestsFailed.log
[ -s "$FAILED_LOG" ] || { echo "Shuffled runs' seed: $SEED"; exit $status; }
first=$(sed 's/^[0-9]*://' "$FAILED_LOG" | sort)
echo
echo "Failed tests, run once more to see which fail again (seed $SEED):"
echo "$first" | sed 's/^/  /'
# The failed tests by their exact names (ctest leaves its list of failures as it was when a
# run has none, so the list is read only after a run that failed).
names=$(echo "$first" | sed 's/[][\\.^$*+?(){}|]/\\&/g' | paste -sd'|')
rm -f "$FAILED_LOG"
set +e
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$(nproc)" -R "^($names)\$"
again_status=$?
set -e
again=$(if [ $again_status -ne 0 ] && [ -s "$FAILED_LOG" ]; then sed 's/^[0-9]*://' "$FAILED_LOG" | sort; fi)
only_on_retry=$(comm -23 <(echo "$first") <(echo "$again") | sed '/^$/d')
quarantined=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$ROOT/tests/quarantine.txt" | awk '{print $1}' | sort)
echo
[ -n "$again" ] && { echo "FAILED (twice):"; echo "$again" | sed 's/^/  /'; }
unexcused=$(comm -23 <(echo "$only_on_retry") <(echo "$quarantined") | sed '/^$/d')
excused=$(comm -12 <(echo "$only_on_retry") <(echo "$quarantined") | sed '/^$/d')
[ -n "$unexcused" ] && { echo "FAILED (passed only on the retry):"; echo "$unexcused" | sed 's/^/  /'; }
[ -n "$excused" ] && { echo "Passed on the retry, quarantined in tests/quarantine.txt:"; echo "$excused" | sed 's/^/  /'; }
echo "Shuffled runs' seed: $SEED"
if [ -n "$again" ] || [ -n "$unexcused" ]; then exit 1; fi
exit 0
