#!/usr/bin/env bash
# Time from the process start to the main window's first picture, with the
# engine on the offline driver: starts the built program headless a few
# times in a private home and prints each figure and the median, beside the
# same figure of a bare Qt window (vindora_leerfenster) started alternately
# in the same run: on a shared machine the ratio is the figure to compare.
# Usage: bench/erstbild.sh [runs] (default 7; expects build/src/vindora and
# build/bench/vindora_leerfenster).
set -euo pipefail
cd "$(dirname "$0")/.."
laeufe=${1:-7}
programm=build/src/vindora
leer=build/bench/vindora_leerfenster
[ -x "$programm" ] || { echo "erstbild: $programm fehlt, erst bauen" >&2; exit 1; }
[ -x "$leer" ] || { echo "erstbild: $leer fehlt, erst bauen (VINDORA_BENCH=ON)" >&2; exit 1; }

heim=$(mktemp -d)
trap 'rm -rf "$heim"' EXIT
mkdir -p "$heim/run" && chmod 700 "$heim/run"

messen() {
  local zeile ms
  zeile=$(env -i PATH="$PATH" HOME="$heim" TMPDIR="$heim" XDG_RUNTIME_DIR="$heim/run" QT_QPA_PLATFORM=offscreen \
            VINDORA_ERSTBILD=beenden timeout 30 "$1" 2>/dev/null | grep '^Erstes Bild nach' || true)
  ms=$(sed -n 's/^Erstes Bild nach \([0-9]*\) ms$/\1/p' <<<"$zeile")
  [ -n "$ms" ] || { echo "erstbild: $1 ohne Messwert" >&2; exit 1; }
  echo "$ms"
}

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

werte=()
peer=()
for i in $(seq "$laeufe"); do
  ms=$(messen "$programm")
  leerMs=$(messen "$leer")
  echo "Lauf $i: $ms ms (leeres Qt-Fenster: $leerMs ms)"
  werte+=("$ms")
  peer+=("$leerMs")
done
m=$(median "${werte[@]}")
p=$(median "${peer[@]}")
verhaeltnis=$(awk -v a="$m" -v b="$p" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "?" }')
echo "Median: $m ms, leeres Qt-Fenster: $p ms, Verhältnis $verhaeltnis (Ziel: höchstens 150 ms; Lauf 1 legt zudem die Plattenkiste an)"
