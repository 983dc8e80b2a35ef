#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (under Xvfb, with SDL's dummy audio).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
# Compiler cache entries are shared between checkouts of the repository.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
BUILD=build/test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTONEROW_SANITIZE=ON
cmake --build "$BUILD"

export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe

cd "$BUILD"
# A test that fails is run once more before the run counts it failed: under a full parallel
# load, LeakSanitizer's exit-time tracer has been seen to crash in a game child that tears
# down its drawing threads (the failure stays in the log).
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$(nproc)" --repeat until-pass:2 "$@"
