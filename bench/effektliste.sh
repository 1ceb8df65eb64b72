#!/usr/bin/env bash
# Time from the main window's first picture until the effect list is there
# (every kernel compiled), with a cold shader cache (a fresh cache folder per
# run) and a warm one (a folder a first run has filled), alternately in the
# same run, on two llvmpipe threads. Prints each figure, the medians and
# their ratio: on a shared machine the ratio is the figure to compare.
# Usage: bench/effektliste.sh [runs] (default 5; expects build/src/vindora).
set -euo pipefail
cd "$(dirname "$0")/.."
laeufe=${1:-5}
programm=build/src/vindora
[ -x "$programm" ] || { echo "effektliste: $programm fehlt, erst bauen" >&2; exit 1; }

heim=$(mktemp -d)
trap 'rm -rf "$heim"' EXIT
mkdir -p "$heim/run" "$heim/warm" && chmod 700 "$heim/run"

messen() {  # cache home
  local zeile ms
  zeile=$(env -i PATH="$PATH" HOME="$heim" TMPDIR="$heim" XDG_RUNTIME_DIR="$heim/run" XDG_CACHE_HOME="$1" \
            QT_QPA_PLATFORM=offscreen LP_NUM_THREADS=2 VINDORA_ERSTBILD=effektliste timeout 120 "$programm" \
            2>/dev/null | grep '^Effektliste' || true)
  ms=$(sed -n 's/^Effektliste ([0-9]*) nach dem ersten Bild: \([0-9]*\) ms$/\1/p' <<<"$zeile")
  [ -n "$ms" ] || { echo "effektliste: ohne Messwert ($zeile)" >&2; exit 1; }
  echo "$ms"
}

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

messen "$heim/warm" >/dev/null  # fills the warm cache
kalt=()
warm=()
for i in $(seq "$laeufe"); do
  rm -rf "$heim/kalt" && mkdir -p "$heim/kalt"
  k=$(messen "$heim/kalt")
  w=$(messen "$heim/warm")
  echo "Lauf $i: kalt $k ms, warm $w ms"
  kalt+=("$k")
  warm+=("$w")
done
mk=$(median "${kalt[@]}")
mw=$(median "${warm[@]}")
anteil=$(awk -v a="$mw" -v b="$mk" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "?" }')
echo "Median: kalt $mk ms, warm $mw ms, warm/kalt $anteil (Ziel warm: höchstens 1000 ms)"
