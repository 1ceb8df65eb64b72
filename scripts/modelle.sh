#!/usr/bin/env bash
# Fetches the person-segmentation models (MediaPipe selfie segmentation,
# Apache-2.0) from the npm registry: one pinned version, checked against its
# published sha512 integrity before anything is unpacked. The two .tflite
# files land in .cache/modelle, which the build copies beside its programs
# (share/vindora/Modelle) together with the licence notice.
# Idempotent: does nothing when both files are there with their known sizes
# and hashes.
set -euo pipefail
cd "$(dirname "$0")/.."

PAKET=@mediapipe/selfie_segmentation
VERSION=0.1.1675465747
INTEGRITAET=sha512-IxYxNhwE5VwOm52L1yoFWYLP7q9Pd+NJjzOC5tlepfvEGaY3o9hslhUrx9BgseqdfZtKSDtd/4NfCSMjNzQalA==
# sha256 of each unpacked model, to tell a finished fetch from a broken one.
declare -A MODELLE=(
  [selfie_segmentation.tflite]=8d13b7fae74af625c641226813616a2117bd6bca19eb3b75574621fc08557f27
  [selfie_segmentation_landscape.tflite]=4aafe6223bb8dac6fac8ca8ed56852870a33051ef3f6238822d282a109962894
)
ZIEL=.cache/modelle

vorhanden() {
  local datei summe
  for datei in "${!MODELLE[@]}"; do
    [ -f "$ZIEL/$datei" ] || return 1
    summe=$(sha256sum "$ZIEL/$datei" | cut -d' ' -f1)
    [ "$summe" = "${MODELLE[$datei]}" ] || return 1
  done
}
vorhanden && exit 0

if ! command -v npm >/dev/null; then
  echo "modelle: npm fehlt, installiere nodejs und npm"
  als_root=()
  [ "$(id -u)" -ne 0 ] && als_root=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${als_root[@]}" apt-get update -q
  "${als_root[@]}" apt-get install -y -q --no-install-recommends nodejs npm
fi

arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT
echo "modelle: hole $PAKET@$VERSION"
# --ignore-scripts: the package's own scripts never run here.
(cd "$arbeit" && npm pack --silent --ignore-scripts "$PAKET@$VERSION" >/dev/null)
tarball=$(find "$arbeit" -maxdepth 1 -name '*.tgz' | head -1)
[ -n "$tarball" ] || { echo "modelle: npm pack gab kein Archiv" >&2; exit 1; }
ist="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
if [ "$ist" != "$INTEGRITAET" ]; then
  echo "modelle: Prüfsumme des Archivs stimmt nicht ($ist)" >&2
  exit 1
fi
# Only the two model files, by name; nothing else of the archive is unpacked.
tar -xzf "$tarball" -C "$arbeit" --no-same-owner --no-same-permissions \
  package/selfie_segmentation.tflite package/selfie_segmentation_landscape.tflite
mkdir -p "$ZIEL"
for datei in "${!MODELLE[@]}"; do
  install -m 0644 "$arbeit/package/$datei" "$ZIEL/$datei"
done
vorhanden || { echo "modelle: entpackte Modelle stimmen nicht" >&2; exit 1; }
echo "modelle: $ZIEL bereit"
