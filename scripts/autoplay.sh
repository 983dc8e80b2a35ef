#!/usr/bin/env bash
# Builds the game and its tests as Release (build/release) and lets the auto-player play the
# whole game from a new player to the credits, in a window at the pace of a real clock, so
# that a person can watch. The run is repeatable from its seed (default 1).
#
#   scripts/autoplay.sh [seed]            the window on $DISPLAY (a virtual X server without one)
#   STONEROW_AUTOPLAY_FAST=1 scripts/autoplay.sh [seed]
#                                         as fast as the machine goes (the figures of docs/autoplay.md)
#
# The figures per level (swaps, power-ups, game time, frame times) are printed at the end and
# kept in build/release/autoplay/road_seed_<seed>/figures.txt; a failed run leaves its
# screenshot and the log's last 200 lines there too.
set -euo pipefail
cd "$(dirname "$0")/.."
SEED="${1:-1}"
BUILD=build/release
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTONEROW_SANITIZE=OFF -DSTONEROW_AUTOPLAY_TESTS=ON >/dev/null
cmake --build "$BUILD" --target tests_autoplay content gamedata voices -j "${JOBS:-3}"

export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export STONEROW_AUTOPLAY_SEED="$SEED"
export STONEROW_AUTOPLAY_OUT="$PWD/$BUILD/autoplay"
if [ -z "${STONEROW_AUTOPLAY_FAST:-}" ]; then export STONEROW_AUTOPLAY_REALTIME=1; fi
RUN=("$BUILD/tests_autoplay" --gtest_filter='AutoPlayRoad.*FirstSeed*')
status=0
if [ -n "${DISPLAY:-}" ]; then
  "${RUN[@]}" || status=$?
else
  xvfb-run -a -s "-screen 0 1920x1080x24" "${RUN[@]}" || status=$?
fi
echo "figures (level swaps power-ups game-seconds frames frame-ms-median p95 worst):"
cat "$STONEROW_AUTOPLAY_OUT/road_seed_$SEED/figures.txt" 2>/dev/null || echo "(none)"
exit "$status"
