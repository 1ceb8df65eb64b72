#!/usr/bin/env bash
# Time from the process start to the main window's first picture, with the
# engine on the offline driver: starts the built program headless a few
# times in a private home and prints each figure and the median.
# Usage: bench/erstbild.sh [runs] (default 7; expects build/src/vindora).
set -euo pipefail
cd "$(dirname "$0")/.."
laeufe=${1:-7}
programm=build/src/vindora
[ -x "$programm" ] || { echo "erstbild: $programm fehlt, erst bauen" >&2; exit 1; }

heim=$(mktemp -d)
trap 'rm -rf "$heim"' EXIT
mkdir -p "$heim/run" && chmod 700 "$heim/run"

werte=()
for i in $(seq "$laeufe"); do
  zeile=$(env -i PATH="$PATH" HOME="$heim" TMPDIR="$heim" XDG_RUNTIME_DIR="$heim/run" QT_QPA_PLATFORM=offscreen \
            VINDORA_ERSTBILD=beenden timeout 30 "$programm" 2>/dev/null | grep '^Erstes Bild nach' || true)
  ms=$(sed -n 's/^Erstes Bild nach \([0-9]*\) ms$/\1/p' <<<"$zeile")
  [ -n "$ms" ] || { echo "erstbild: Lauf $i ohne Messwert" >&2; exit 1; }
  echo "Lauf $i: $ms ms"
  werte+=("$ms")
done
median=$(printf '%s\n' "${werte[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "Median: $median ms (Ziel: unter 300 ms; Lauf 1 legt zudem die Plattenkiste an)"
