# Sourced by the scripts that photograph the running game (screenshot.sh, debugviews.sh):
# installs what is missing (deps.sh, ImageMagick's "import", xdotool), builds the game and its
# content in $BUILD, and makes $TMP, a scratch folder removed on exit, with a private save
# folder ($TMP/data) and runtime folder ($TMP/run).
scripts/deps.sh
missing=()
command -v import >/dev/null || missing+=(imagemagick)
command -v xdotool >/dev/null || missing+=(xdotool)
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTONEROW_TESTS=OFF -DSTONEROW_BENCH=OFF
fi
cmake --build "$BUILD" --target stonerow content gamedata voices

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$TMP/data" "$TMP/run"
chmod 700 "$TMP/run"
