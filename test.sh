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
# build takes far less time; a developer's own build keeps the option off).
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTONEROW_SANITIZE=ON -DSTONEROW_WHOLE_TESTS=ON \
  -DSTONEROW_UNITY_BUILD=ON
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

cd "$BUILD"
# A test that fails is run once more before the run counts it failed (the failure stays in
# the log). The other programs' tests are also registered one by one, each in a process of
# its own (label "single"), for a developer: without arguments they are left out (the whole
# runs hold them); `./test.sh -R <name>` picks among all.
if [ $# -eq 0 ]; then set -- -LE single; fi
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$(nproc)" --repeat until-pass:2 "$@"
