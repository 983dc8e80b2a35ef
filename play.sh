#!/usr/bin/env bash
# Installs what is missing, builds the game and its content, and starts it.
# Extra arguments go to the game (for example: ./play.sh level=3).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
# Compiler cache entries are shared between checkouts of the repository.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTONEROW_TESTS=OFF -DSTONEROW_BENCH=OFF
cmake --build build/release
cd build/release/game
exec ../stonerow "$@"
