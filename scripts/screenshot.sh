#!/usr/bin/env bash
# Builds the game and its content, starts the real game on the staged game folder under a
# virtual X server, waits for the title screen and writes a PNG of the game's window.
#
#   scripts/screenshot.sh [output.png]           (default: docs/title.png)
#   scripts/screenshot.sh output.png options     the options screen: clicks the title's
#                                                "Options" button first (with xdotool)
#
# Environment: STONEROW_BUILD (build folder, default build/release, the one play.sh uses),
# STONEROW_SHOT_DELAY (seconds between the window appearing and the shot, default 3).
# Needs xvfb-run, xwininfo (x11-utils) and ImageMagick's "import" (installed when missing).
# The game runs with a private save folder, so the player's own profiles are not touched.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=$(realpath -m "${1:-docs/title.png}")
BUILD=$(realpath -m "${STONEROW_BUILD:-build/release}")
DELAY=${STONEROW_SHOT_DELAY:-3}
SCREEN=${2:-title}
case "$SCREEN" in title|options) ;; *) echo "unknown screen: $SCREEN (title or options)" >&2; exit 2 ;; esac

scripts/deps.sh
if ! command -v import >/dev/null && ! { command -v xwd >/dev/null && command -v xwdtopnm >/dev/null; }; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends imagemagick
fi
if [ "$SCREEN" = options ] && ! command -v xdotool >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends xdotool
fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTONEROW_TESTS=OFF -DSTONEROW_BENCH=OFF
fi
cmake --build "$BUILD" --target stonerow content

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$TMP/data" "$TMP/run" "$(dirname "$OUT")"
chmod 700 "$TMP/run"

cat > "$TMP/shot.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
cd "$BUILD/game"
"$BUILD/stonerow" > "$TMP/game.log" 2>&1 &
pid=$!
for _ in $(seq 1 120); do
  if xwininfo -name Stonerow >/dev/null 2>&1; then break; fi
  if ! kill -0 "$pid" 2>/dev/null; then echo "the game ended before its window appeared" >&2; cat "$TMP/game.log" >&2; exit 1; fi
  sleep 0.25
done
sleep "$DELAY"
if [ "$SCREEN" = options ]; then
  # The "Options" button's centre, (960, 665) of the 1920 x 1080 layout, in the 1366 x 768
  # window; a move first, so the button turns Over and takes the press.
  id=$(xwininfo -name Stonerow | awk '/Window id:/ {print $4}')
  xdotool mousemove --window "$id" 683 473
  sleep 0.3
  xdotool mousemove --window "$id" 684 474
  sleep 0.5
  xdotool click 1
  sleep 0.3
  # The pointer rests over the volumes, so the "Defaults" button shows too.
  xdotool mousemove --window "$id" 420 300
  sleep 2
fi
if command -v import >/dev/null; then
  import -window Stonerow "$OUT"
else
  id=$(xwininfo -name Stonerow | awk '/Window id:/ {print $4}')
  xwd -silent -id "$id" | xwdtopnm 2>/dev/null | pnmtopng > "$OUT"
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
INNER
chmod +x "$TMP/shot.sh"

env BUILD="$BUILD" TMP="$TMP" OUT="$OUT" DELAY="$DELAY" SCREEN="$SCREEN" \
    XDG_DATA_HOME="$TMP/data" XDG_RUNTIME_DIR="$TMP/run" SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$TMP/shot.sh"
echo "Wrote $OUT"
