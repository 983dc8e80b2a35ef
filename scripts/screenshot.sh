#!/usr/bin/env bash
# Builds the game and its content, starts the real game on the staged game folder under a
# virtual X server with a 1280 by 1024 screen (not the layout's shape) and a window manager,
# with a fresh save folder (a first start), and writes a PNG of the screen between black bars.
#
#   scripts/screenshot.sh output.png splash      the first splash picture: F8 (debug key: keep
#                                                the aspect) and Alt+Enter (desktop fullscreen)
#                                                once the window is up, then the shot
#   scripts/screenshot.sh output.png newuser     the same keys, then the new-player dialog of
#                                                the first start, once the splash has passed
#   scripts/screenshot.sh [output.png]           (default: docs/title.png) the main menu: the
#                                                name "Ada" typed into the dialog and Enter (the
#                                                new player plays in fullscreen), then F8
#   scripts/screenshot.sh output.png options     the options screen: as the menu, then a click
#                                                on "Options" (with xdotool)
#   scripts/screenshot.sh output.png help        the paged help: as the menu, then a click on
#                                                the "?" disc and one on the right arrow (page
#                                                1; STONEROW_HELP_PAGE clicks for another page,
#                                                0 for the first)
#   scripts/screenshot.sh output.png credits     the credits: as "options", then a click on
#                                                "Credits" and a few seconds of scroll
#   scripts/screenshot.sh output.png village     the village: as the menu, then a click on
#                                                "Play", Escape on the intro cut scene, "Skip" on
#                                                the intro dialog of the first visit, the debug
#                                                key 0 eight times (the first upgrades bought)
#                                                and a few seconds of villagers
#   scripts/screenshot.sh output.png upgrades    as "village", then the debug key Insert (500 of
#                                                each resource), the pointer over the upgrades
#                                                strip (it rises) and over its third card: the
#                                                card's tooltip with name, bonus and costs
#   scripts/screenshot.sh output.png tribute     as "village", then a click on the tribute sign
#                                                over the cart: the tribute popup
#   scripts/screenshot.sh output.png intro       the intro cut scene: as the menu, then a click
#                                                on "Play" and a click on each of its first two
#                                                frames: the night with its two fires and its
#                                                first subtitle
#   scripts/screenshot.sh output.png title level=1   arguments after the second go to the
#                                                game: "level=1" starts straight into level 1
#                                                (no splash: the keys and the shot as "splash")
#   scripts/screenshot.sh output.png jump level=1    as "title", then (once the level's intro
#                                                is over) the pointer over the mini-map twice:
#                                                the map enlarged with the jump lens on it
#   scripts/screenshot.sh output.png obstacle level=1  as "title", then the debug key O
#                                                three times: the gate's obstacle card
#   scripts/screenshot.sh output.png burst level=1   as above, then (once the level's intro
#                                                is over) the debug key B at three cells, so
#                                                three glowing-gem bursts light the board over
#                                                the level's picture
#   scripts/screenshot.sh output.png item level=1    as "burst", then the debug key W with the
#                                                pointer mid-screen: the hidden item nearest it
#                                                rises with its name (shot 1.3 s later)
#   scripts/screenshot.sh output.png journal level=7 as "item", W pressed until every item is
#                                                out: the journal page's item opens the journal
#   scripts/screenshot.sh output.png summary level=2 as "item", then two flights (F5, the
#                                                level's bonus goal "Jump_2"), W (the hidden
#                                                item), G (100 of each resource) and F2 (the
#                                                win): the level summary, shot while its bonus
#                                                reward shows (STONEROW_SUMMARY_SHOT seconds
#                                                after F2, default 7.5)
#   scripts/screenshot.sh output.png glow level=1    as "burst", then the pointer rests on four
#                                                cells near the corners of level 1, each shot
#                                                beside one with the pointer off the board; it
#                                                goes back to the cell whose patch brightened
#                                                most (the one nearest the hidden amber) and
#                                                the glowing pointer is shot there
#   scripts/screenshot.sh output.png vein level=3    as "title", "Start" on the level's card,
#                                                then swaps of the gems along
#                                                the gold vein's lower edge and its sides until
#                                                the game's log shows the vein's sound: the
#                                                shot catches its "+n" popup (3 per gem beside it)
#   scripts/screenshot.sh output.png chest level=3   as "vein", then the debug key W eight times
#                                                (the hidden items, the chest's key among them,
#                                                into the drawer), the pointer on the key chest
#                                                (its popup opens) and a click on "Use a key":
#                                                the shot catches the chest opening
#   scripts/screenshot.sh output.png hidden level=4  as "title", "Start" on the level's card,
#                                                then the Down arrow six times: the view
#                                                over the cavern under the fields, its banners
#   scripts/screenshot.sh folder puzzles         the seven puzzles as the auto-player opens them
#                                                from the board on levels 4 to 7 (its level
#                                                tests, run by tests_autoplay of STONEROW_BUILD,
#                                                default build/test, with STONEROW_AUTOPLAY_SHOTS):
#                                                the folder receives puzzle_<kind>.png (each
#                                                kind once, its instructions closed) and
#                                                card_<obstacle>.png (the obstacle's card on the
#                                                board before its button is pressed), 1366 by
#                                                768 as the test harness draws
#   scripts/screenshot.sh folder road            the auto-player's whole road (seed 2, or
#                                                STONEROW_AUTOPLAY_SEED) from a new player to the
#                                                credits and the new start after them, run by
#                                                tests_autoplay of STONEROW_BUILD (default
#                                                build/release, configured with the tests): as
#                                                "puzzles", and won_<kind>.png (each puzzle
#                                                solved), board_level_<n>.png (each level's
#                                                board as play begins), village_visit_<n>.png
#                                                (the village as each visit leaves it),
#                                                refill.png and splash.png (the first power-up
#                                                the refill fills again, the first glowing gem
#                                                that comes back) and village_rebuilt.png (the
#                                                village at the new start after the end)
#
# Environment: STONEROW_BUILD (build folder, default build/release, the one play.sh uses),
# STONEROW_SHOT_DELAY (seconds between the window appearing and the keys, and again before
# the shot, default 3), STONEROW_BURST_DELAY and STONEROW_BURST_SHOT (for "burst": seconds
# before the first B, default 8, and between the last B and the shot, default 0.3),
# STONEROW_VILLAGE_DELAY (for "village": seconds before the shot, default 5),
# STONEROW_INTRO_SHOT (for "intro": seconds between the last click and the shot, default 4),
# STONEROW_SHOT_LOG (a file that receives the game's output), STONEROW_HELP_PAGE and STONEROW_HELP_SHOT (for
# "help": right-arrow clicks, default 1, and seconds between the last click and the shot,
# default 1.4). Needs xvfb-run, xwininfo (x11-utils), Openbox (deps.sh installs them),
# xdotool and ImageMagick's "import" (installed when missing).
# The game runs with a private save folder, so the player's own profiles are not touched.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=$(realpath -m "${1:-docs/title.png}")
BUILD=$(realpath -m "${STONEROW_BUILD:-build/release}")
DELAY=${STONEROW_SHOT_DELAY:-3}
SCREEN=${2:-title}
GAME_ARGS="${*:3}"
case "$SCREEN" in splash|newuser|title|options|burst|help|credits|village|upgrades|tribute|intro|jump|obstacle|item|journal|summary|glow|vein|chest|hidden|puzzles|road) ;; *) echo "unknown screen: $SCREEN (splash, newuser, title, options, burst, help, credits, village, upgrades, tribute, intro, jump, obstacle, item, journal, summary, glow, vein, chest, hidden, puzzles or road)" >&2; exit 2 ;; esac

if [ "$SCREEN" = road ]; then
  cmake --build "$BUILD" --target tests_autoplay content gamedata voices
  mkdir -p "$OUT"
  PLAYS=$(mktemp -d)
  trap 'rm -rf "$PLAYS"' EXIT
  (cd "$BUILD" && STONEROW_AUTOPLAY_SEED="${STONEROW_AUTOPLAY_SEED:-2}" STONEROW_AUTOPLAY_SHOTS="$OUT" \
     STONEROW_AUTOPLAY_OUT="$PLAYS" SDL_AUDIODRIVER=dummy \
     xvfb-run -a -s "-screen 0 1920x1080x24" ./tests_autoplay --gtest_filter="AutoPlayRoad.FirstSeedPlaysToTheCredits")
  echo "Wrote the road's pictures into $OUT"
  exit 0
fi

if [ "$SCREEN" = puzzles ]; then
  TESTS=$(realpath -m "${STONEROW_BUILD:-build/test}")
  cmake --build "$TESTS" --target tests_autoplay content gamedata
  mkdir -p "$OUT"
  PLAYS=$(mktemp -d)
  trap 'rm -rf "$PLAYS"' EXIT
  filter=""
  for level in 4 5 6 7; do filter="$filter${filter:+:}Level/AutoPlayLevels.WinsTheLevel/$level"; done
  (cd "$TESTS" && STONEROW_AUTOPLAY_SHOTS="$OUT" STONEROW_AUTOPLAY_OUT="$PLAYS" SDL_AUDIODRIVER=dummy \
     ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" xvfb-run -a -s "-screen 0 1920x1080x24" \
     ./tests_autoplay --gtest_filter="$filter")
  echo "Wrote the puzzles' pictures into $OUT"
  exit 0
fi

source scripts/shot_prepare.sh
mkdir -p "$(dirname "$OUT")"

cat > "$TMP/shot.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
source "$SCRIPTS/start_wm.sh"
start_wm
wm=$WM_PID
cd "$BUILD/game"
# shellcheck disable=SC2086  # the game's arguments are separate words
"$BUILD/stonerow" $GAME_ARGS > "$TMP/game.log" 2>&1 &
pid=$!
for _ in $(seq 1 120); do
  if xwininfo -name Stonerow >/dev/null 2>&1; then break; fi
  if ! kill -0 "$pid" 2>/dev/null; then echo "the game ended before its window appeared" >&2; cat "$TMP/game.log" >&2; exit 1; fi
  sleep 0.25
done
sleep "$DELAY"
win=$(xdotool search --name '^Stonerow$' | head -n 1)
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
if [ "$SCREEN" = splash ] || [ -n "$GAME_ARGS" ]; then
  xdotool key --window "$win" F8
  xdotool key --window "$win" alt+Return
  sleep 1
elif [ "$SCREEN" = newuser ]; then
  xdotool key --window "$win" F8
  xdotool key --window "$win" alt+Return
  # The splash pictures take about ten seconds of game time (more on a slow build, whose
  # frames come more slowly); then the dialog comes over the menu.
  sleep 20
else
  sleep 20
  xdotool type --window "$win" --delay 500 Ada
  xdotool key --window "$win" Return
  # The new player's profile plays in fullscreen; F8 keeps the aspect.
  sleep "$DELAY"
  xdotool key --window "$win" F8
  sleep "$DELAY"
fi
if [ "$SCREEN" = burst ]; then
  # Level 1's intro is over some seconds after the start. The layout fills the 1280 pixels'
  # width (2/3 of a layout unit each) between bars of 152 pixels; cell (x, y) of level 1 lies
  # at layout (960 + 76 (x - 7), 540 + 76 (y - 5)) until the view moves.
  sleep "${STONEROW_BURST_DELAY:-8}"
  for at in "488 461" "741 563" "589 360"; do
    # shellcheck disable=SC2086  # two coordinates
    xdotool mousemove $at
    sleep 0.2
    xdotool key --window "$win" b
    sleep 0.15
  done
  sleep "${STONEROW_BURST_SHOT:-0.3}"
fi
if [ "$SCREEN" = jump ]; then
  # The mini-map's middle at layout (120, 990): window (80, 812). The first move enlarges the
  # map, the next (after the zoom) brings the lens.
  sleep "${STONEROW_BURST_DELAY:-8}"
  xdotool mousemove 80 812
  sleep 1
  xdotool mousemove 100 790
  sleep 1
fi
if [ "$SCREEN" = obstacle ]; then
  # O opens the first sample (fallen trees), closes it, opens the second: the gate.
  sleep "${STONEROW_BURST_DELAY:-8}"
  xdotool mousemove 640 480
  for _ in 1 2 3; do
    xdotool key --window "$win" o
    sleep 1
  done
fi
if [ "$SCREEN" = item ] || [ "$SCREEN" = journal ]; then
  sleep "${STONEROW_BURST_DELAY:-8}"
  xdotool mousemove 640 512
  sleep 0.2
  presses=1; [ "$SCREEN" = journal ] && presses=30
  for _ in $(seq 1 "$presses"); do
    xdotool key --window "$win" w
    sleep 0.3
  done
  if [ "$SCREEN" = item ]; then sleep 1.0; else sleep 5; fi
fi
if [ "$SCREEN" = glow ]; then
  # Level 1 hides its amber on its ground, along the field's sides; cells (2, 2), (11, 2),
  # (2, 6) and (11, 6) lie within about three cells of every ground cell. The glow is light
  # added around the pointer: each candidate's 90-pixel patch is compared with the same patch
  # while the pointer rests off the board (layout as in "burst").
  sleep "${STONEROW_BURST_DELAY:-8}"
  xdotool mousemove 1270 1000
  sleep 1
  import -window root "$TMP/glow_base.png"
  best=""; best_gain=-1
  for at in "387 360" "843 360" "387 563" "843 563"; do
    # shellcheck disable=SC2086  # two coordinates
    xdotool mousemove $at
    sleep 1.2
    import -window root "$TMP/glow_try.png"
    read -r px py <<< "$at"
    crop="90x90+$((px - 45))+$((py - 45))"
    lit=$(convert "$TMP/glow_try.png" -crop "$crop" -colorspace gray -format "%[fx:mean]" info:)
    dark=$(convert "$TMP/glow_base.png" -crop "$crop" -colorspace gray -format "%[fx:mean]" info:)
    gain=$(awk -v a="$lit" -v b="$dark" 'BEGIN { print a - b }')
    if awk -v g="$gain" -v b="$best_gain" 'BEGIN { exit !(g > b) }'; then best=$at; best_gain=$gain; fi
  done
  # shellcheck disable=SC2086  # two coordinates
  xdotool mousemove $best
  sleep 1.5
fi
# Level 3 starts with its view on cell (7, 5): cell (x, y) lies at layout
# (960 + 76 (x - 7), 540 + 76 (y - 5)), window (2/3 of that, 152 lower). Its intro card
# ("A reward awaits") waits for "Start" at window (640, 564).
cell_x() { echo $(( (960 + 76 * ($1 - 7)) * 2 / 3 )); }
cell_y() { echo $(( 152 + (540 + 76 * ($1 - 5)) * 2 / 3 )); }
start_level() {
  sleep "${STONEROW_BURST_DELAY:-8}"
  xdotool mousemove 640 564
  sleep 0.3
  xdotool mousemove 641 565
  sleep 0.5
  xdotool click 1
  sleep 3
}
if [ "$SCREEN" = vein ]; then
  # The gold vein covers cells (3..8, 1..4); swaps beside its lower edge and its sides, each
  # one drag, until the vein's sound is in the log (loaded at its first yield).
  start_level
  for pair in "3 5 3 6" "4 5 4 6" "5 5 5 6" "6 5 6 6" "7 5 7 6" "8 5 8 6" "2 2 1 2" "2 3 1 3" \
              "9 2 10 2" "9 3 10 3" "3 5 4 5" "5 5 6 5" "7 5 8 5" "2 1 2 2" "2 3 2 4" "9 1 9 2" \
              "3 6 3 7" "5 6 5 7" "7 6 7 7" "9 4 9 5" "2 4 2 5" "4 6 4 7" "6 6 6 7" "8 6 8 7"; do
    # shellcheck disable=SC2086  # four numbers
    set -- $pair
    xdotool mousemove "$(cell_x "$1")" "$(cell_y "$2")"
    sleep 0.2
    xdotool mousedown 1
    xdotool mousemove "$(cell_x "$3")" "$(cell_y "$4")"
    sleep 0.1
    xdotool mouseup 1
    xdotool mousemove 1270 1000
    sleep 0.45
    if grep -q "resource_vein_match" "$TMP/game.log"; then break; fi
    sleep 0.6
  done
  sleep 0.1
fi
if [ "$SCREEN" = hidden ]; then
  # Level 4's cavern lies under its fields: "Start" on the level's card, then the Down arrow
  # pushes the view down until it rests over the cavern; the shot catches the banners.
  start_level
  xdotool mousemove 1270 20
  for _ in 1 2 3 4 5 6; do
    xdotool key --window "$win" Down
    sleep 0.7
  done
  sleep "${STONEROW_HIDDEN_SHOT:-3}"
fi
if [ "$SCREEN" = chest ]; then
  # W brings out the hidden items nearest the pointer (the key among them) into the drawer;
  # a found key is usable 5 s later. Then the pointer rests on the chest, its popup opens
  # (pushed up above the drawer) and "Use a key" sends the key into the lock.
  start_level
  xdotool mousemove "$(cell_x 9)" "$(cell_y 2)"
  for _ in 1 2 3 4 5 6 7 8; do
    xdotool key --window "$win" w
    sleep 0.4
  done
  sleep 6
  xdotool mousemove "$(cell_x 5)" "$(cell_y 9)"
  sleep 0.3
  xdotool mousemove "$(( $(cell_x 5) + 1 ))" "$(cell_y 9)"
  sleep 1
  xdotool mousemove 538 750
  sleep 0.3
  xdotool mousemove 539 755
  sleep 0.5
  xdotool click 1
  xdotool mousemove 1270 1000
  sleep "${STONEROW_CHEST_SHOT:-4.2}"
fi
# A click at a window pixel: a move first (and a nudge), so a hover button turns Over and
# takes the press.
click_at() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousemove "$(($1 + 1))" "$(($2 + 1))"
  sleep 0.5
  xdotool click 1
}
if [ "$SCREEN" = summary ]; then
  sleep "${STONEROW_BURST_DELAY:-8}"
  for at in "400 400" "880 600"; do
    # shellcheck disable=SC2086  # two coordinates
    xdotool mousemove $at
    xdotool key --window "$win" F5
    sleep 2.5
  done
  xdotool mousemove 640 512
  xdotool key --window "$win" w
  sleep 4
  xdotool key --window "$win" g
  sleep 1
  xdotool key --window "$win" F2
  # The pointer leaves the summary, so no tooltip covers it.
  xdotool mousemove 1270 20
  sleep "${STONEROW_SUMMARY_SHOT:-7.5}"
fi
if [ "$SCREEN" = help ]; then
  # The "?" disc at layout (1620, 48), then the right arrow at (1422, 862) once the book is up,
  # STONEROW_HELP_PAGE times (the page shown; default 1).
  click_at 1080 184
  sleep 1.5
  for _ in $(seq 1 "${STONEROW_HELP_PAGE:-1}"); do
    click_at 948 727
    sleep 0.6
  done
  sleep "${STONEROW_HELP_SHOT:-1.4}"
fi
if [ "$SCREEN" = credits ]; then
  click_at 640 569
  sleep 2
  # "Credits" at layout (1350, 855).
  click_at 900 722
  xdotool mousemove 1270 1000
  sleep 7
fi
if [ "$SCREEN" = village ] || [ "$SCREEN" = upgrades ] || [ "$SCREEN" = tribute ]; then
  # "Play" at layout (960, 745); Escape ends the intro cut scene of a new player; then the
  # intro dialog's "Skip" at (420, 46).
  click_at 640 649
  sleep 2
  xdotool key --window "$win" Escape
  sleep 4
  click_at 280 183
  xdotool mousemove 1270 1000
  sleep 2
  # The debug key 0 buys the next upgrade for nothing: the first eight show their looks.
  for _ in 1 2 3 4 5 6 7 8; do
    xdotool key --window "$win" 0
    sleep 0.3
  done
  sleep "${STONEROW_VILLAGE_DELAY:-5}"
fi
if [ "$SCREEN" = upgrades ] || [ "$SCREEN" = tribute ]; then
  # The rest of the introduction (seven phrases): clicks on the text band at layout (960, 700)
  # until it has closed; later clicks fall on the village's green.
  for _ in $(seq 1 14); do
    click_at 640 619
    sleep 0.6
  done
  xdotool mousemove 1270 600
  sleep 1
fi
if [ "$SCREEN" = upgrades ]; then
  # Insert: 500 of each resource. The strip's back at layout (900, 1060), then the third card's
  # icon at (607, 1000) once it has risen.
  xdotool key --window "$win" Insert
  xdotool mousemove 600 859
  sleep 1.2
  xdotool mousemove 404 818
  sleep 0.3
  xdotool mousemove 405 819
  sleep 1.2
fi
if [ "$SCREEN" = tribute ]; then
  # The tribute sign over the cart at layout (1276, 878).
  click_at 851 737
  sleep 1.5
fi
if [ "$SCREEN" = intro ]; then
  # "Play" at layout (960, 745) starts the intro; a click ends each of its first two frames
  # once it takes clicks (a second in), and the night frame's first words come 1.2 s in.
  click_at 640 649
  sleep 3
  click_at 640 400
  sleep 3
  click_at 640 400
  xdotool mousemove 1270 1000
  sleep "${STONEROW_INTRO_SHOT:-4}"
fi
if [ "$SCREEN" = options ]; then
  # The letterboxed layout fills the 1280 pixels' width (2/3 of a layout unit each) between
  # bars of 152 pixels: the "Options" button's centre (960, 625) lies at (640, 569). A move
  # first, so the button turns Over and takes the press.
  xdotool mousemove 640 569
  sleep 0.3
  xdotool mousemove 641 570
  sleep 0.5
  xdotool click 1
  sleep 0.3
  # The pointer rests over the volumes (layout 600, 420), so the "Defaults" button shows too.
  xdotool mousemove 400 432
  sleep 2
fi
import -window root "$OUT"
if [ -n "${STONEROW_SHOT_LOG:-}" ]; then cp "$TMP/game.log" "$STONEROW_SHOT_LOG"; fi
# A player's profile asks before quitting, so the game may stay after the request.
kill "$pid" 2>/dev/null || true
sleep 2
kill -9 "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
kill "$wm" 2>/dev/null || true
INNER
chmod +x "$TMP/shot.sh"

env BUILD="$BUILD" TMP="$TMP" OUT="$OUT" SCRIPTS="$ROOT/scripts" DELAY="$DELAY" SCREEN="$SCREEN" GAME_ARGS="$GAME_ARGS" \
    STONEROW_SHOT_LOG="${STONEROW_SHOT_LOG:-}" STONEROW_VILLAGE_DELAY="${STONEROW_VILLAGE_DELAY:-5}" \
    STONEROW_INTRO_SHOT="${STONEROW_INTRO_SHOT:-4}" \
    XDG_DATA_HOME="$TMP/data" XDG_RUNTIME_DIR="$TMP/run" SDL_AUDIODRIVER=dummy \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$TMP/shot.sh"
echo "Wrote $OUT"
