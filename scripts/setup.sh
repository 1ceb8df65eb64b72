#!/usr/bin/env bash
# Installs the Debian packages Vindora needs to build, test and run, and
# fetches the person-segmentation models (scripts/modelle.sh).
# Idempotent: does nothing when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

PAKETE=(
  build-essential cmake ninja-build pkg-config ccache
  libfftw3-dev
  portaudio19-dev libasound2-dev jackd2 libjack-jackd2-dev
  libavcodec-dev libavformat-dev libavutil-dev libswresample-dev libswscale-dev libavdevice-dev
  libgtest-dev libbenchmark-dev
  ffmpeg  # the import benchmark decodes the same files with the command line as its peer
  qt6-base-dev qt6-base-dev-tools libqt6test6 qt6-translations-l10n
  libegl-dev libegl-mesa0 libgl1-mesa-dri libepoxy-dev glslang-tools
  libopencv-dev opencv-data libdlib-dev libdlib-data libpng-dev
  libjpeg62-turbo-dev  # the set folder's video frames
  fonts-dejavu-core libfreetype-dev libfontconfig-dev  # the glyphs of the text effects and the transformations' hint
  fonts-urw-base35  # the sans face of the tape recorder's on-screen texts
  nlohmann-json3-dev  # the face-morph template points
  opencv-doc  # its sample photographs serve the face-detection and segmentation tests
  openssl  # checks the integrity of the fetched segmentation models (scripts/modelle.sh)
  clang-22 libclang-rt-22-dev llvm-22  # sanitizer and fuzz builds (scripts/test.sh)
  clang-format-14  # the format check of changed lines (scripts/format-pruefen.sh)
)

fehlend=()
for p in "${PAKETE[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    fehlend+=("$p")
  fi
done
if [ ${#fehlend[@]} -gt 0 ]; then
  echo "Installiere: ${fehlend[*]}"
  als_root=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "setup: root or sudo needed to install packages" >&2; exit 1; }
    als_root=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${als_root[@]}" apt-get update -q
  "${als_root[@]}" apt-get install -y -q --no-install-recommends "${fehlend[@]}"
fi

scripts/modelle.sh
