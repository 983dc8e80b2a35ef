#!/usr/bin/env bash
# Builds the game, starts it under a virtual X server with a private save folder and captures
# the two debug views of the README: the walk grid with its villagers (after a while at eight
# times the speed, so they have spread out) and a route planned between two clicked cells
# (docs/walkgrid.png) and a dialog opened by F10 with two portraits and a page
# (docs/dialogs.png).
#
#   scripts/debugviews.sh [output folder]     (default: docs)
#
# Environment: STONEROW_BUILD (build folder, default build/release). Needs xvfb-run, xwininfo,
# xdotool and ImageMagick's "import" (installed when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=$(realpath -m "${1:-docs}")
BUILD=$(realpath -m "${STONEROW_BUILD:-build/release}")

source scripts/shot_prepare.sh
mkdir -p "$OUT"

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
sleep 2
win=$(xdotool search --name '^Stonerow$' | head -n 1)
xdotool windowfocus --sync "$win" || true
# Layout points (1920 by 1080) to the 1366 by 768 window.
click() { xdotool mousemove --window "$win" $(( $1 * 1366 / 1920 )) $(( $2 * 768 / 1080 )) click 1; sleep 0.5; }
xdotool key --window "$win" F9
sleep 1
xdotool key --window "$win" KP_Add KP_Add KP_Add
sleep 12
xdotool key --window "$win" KP_Enter
click 807 527     # beside a wander spot on the green
click 1526 502    # the east road
sleep 1
import -window "$win" "$OUT/walkgrid.png"
xdotool key --window "$win" F9
# The introduction over the title: Ysolde speaks, a click brings Qoren's wordless "...", which
# goes on by itself to his first words; the picture shows both portraits and that page.
xdotool key --window "$win" F10
sleep 1.5
click 960 400
sleep 2.6
import -window "$win" "$OUT/dialogs.png"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
INNER
chmod +x "$TMP/shot.sh"

env BUILD="$BUILD" TMP="$TMP" OUT="$OUT" \
    XDG_DATA_HOME="$TMP/data" XDG_RUNTIME_DIR="$TMP/run" SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$TMP/shot.sh"
echo "Wrote $OUT/walkgrid.png and $OUT/dialogs.png"
