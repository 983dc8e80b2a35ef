#!/usr/bin/env bash
# Draws a level map through the game's level map control, each tile at the map's start point
# plus its cell, over the 1920 by 1080 layout, and writes it as PNG (docs/level_1_map.png by
# default). The board will place the same tile quads the same way.
#
#   scripts/mapshot.sh [map path inside the game folder] [output.png]
#
# Environment: STONEROW_BUILD (build folder, default build/release, the one play.sh uses).
set -euo pipefail
cd "$(dirname "$0")/.."
MAP=${1:-data/levels/level_1.tmx}
OUT=$(realpath -m "${2:-docs/level_1_map.png}")
BUILD=$(realpath -m "${STONEROW_BUILD:-build/release}")

scripts/deps.sh
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTONEROW_TESTS=OFF -DSTONEROW_BENCH=OFF
fi
cmake --build "$BUILD" --target mapshot content
mkdir -p "$(dirname "$OUT")"
xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD/tools/mapshot/mapshot" "$BUILD/game" "$MAP" "$OUT"
echo "Wrote $OUT"
