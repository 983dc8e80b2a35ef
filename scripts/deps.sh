#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build, the game and the tests need and
# this machine does not have yet. Needs root (or sudo) only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache clang clang-format-14
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev
  angelscript-dev angelscript-doc
  zlib1g-dev libstb-dev librapidxml-dev libglm-dev
  libvorbis-dev libogg-dev
  libgl-dev libgl1-mesa-dri libegl-mesa0
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  xvfb xauth x11-utils openbox
  tiled
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
