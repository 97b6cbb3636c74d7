#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# but only when one of them is missing (a second run costs one dpkg query).
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6opengl6-dev
  libgl-dev
  # Debian's libavcodec carries the libx264 (H.264) and native AAC encoders of
  # the MP4 kind; libavcodec-extra is not needed.
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  # the previews talk to the sound server directly, so one that restarts is found again
  libpulse-dev
  # album files are SQLite databases written through Qt SQL and read through SQLite's own API
  libqt6sql6-sqlite libsqlite3-dev
  librlottie-dev libopencc-dev opencc
  zlib1g-dev libturbojpeg0-dev libjpeg62-turbo-dev
  # legacy lyric files: telling a European code page from a Chinese one
  libuchardet-dev
  # the beats an album fitted to its song changes its photos on
  libaubio-dev
  fonts-wqy-zenhei
  libgtest-dev libgmock-dev
  # photographs the colour conversion test compares against swscale on
  mate-backgrounds
  # the automatic crop's face search; its library package ships the photos
  # of people the crop tests and the crop bench use (examples/faces)
  libdlib-dev libdlib19.1
  qt6-translations-l10n
  xvfb xauth x11-apps imagemagick
  desktop-file-utils xdotool
  # Disc images of the VCD, SVCD and DVD kinds (lsdvd reads them back in the tests)
  dvdauthor genisoimage vcdimager lsdvd
  # scripts/fuzz.sh: libFuzzer with the sanitizers
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
