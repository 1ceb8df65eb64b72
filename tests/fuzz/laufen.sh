#!/usr/bin/env bash
# Runs one fuzz target for a while and says what it found:
#
#   tests/fuzz/laufen.sh <wav|import|set|video|setvideo> <seconds> [build folder, default build-asan]
#
# The build folder must be configured with VINDORA_FUZZ=ON (and VINDORA_ASAN=ON,
# clang), see scripts/test.sh. The corpus grows in <build>/fuzz/<target>/korpus
# (seeded by fuzz_saat when empty), inputs that fail land in .../funde. The last
# line gives executions per second, corpus growth and findings; the exit status
# is not 0 when the target failed.
set -euo pipefail
ziel=$1
sekunden=$2
hier=$(cd "$(dirname "$0")" && pwd)
cd "$hier/../.."
bau=${3:-build-asan}
programm=$bau/tests/fuzz/fuzz_$ziel
ordner=$bau/fuzz/$ziel
mkdir -p "$ordner/korpus" "$ordner/funde"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vindora-fuzz-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# The targets log what they replace or refuse: into a home of their own that
# goes with the scratch folder, never into the user's.
mkdir -p "$tmp/heim/.local/state" "$tmp/heim/.config"
export HOME=$tmp/heim XDG_STATE_HOME=$tmp/heim/.local/state XDG_CONFIG_HOME=$tmp/heim/.config

if [ -z "$(ls -A "$ordner/korpus")" ]; then
  TMPDIR=$tmp "$bau/tests/fuzz/fuzz_saat" "$ziel" "$ordner/korpus"
fi

# Memory limits per target: FFmpeg may allocate no block above 64 MiB, so an
# import allocation above 160 MB is a fault; the set loader holds five
# 60-second tracks. The set target keeps one model from input to input, so
# its memory changes with every run by design: the leak check after each
# such run would take most of the time (leaks are the test suite's job).
# The video reader may hold a decoder's pictures up to its own cap (320 MB,
# single blocks stay far below); a set's frames are decoded already scaled
# down, four at a time.
case $ziel in
  wav) grenzen=(-max_len=4096 -malloc_limit_mb=64 -rss_limit_mb=1024) ;;
  import) grenzen=(-max_len=65536 -malloc_limit_mb=160 -rss_limit_mb=1024) ;;
  set) grenzen=(-max_len=131072 -malloc_limit_mb=256 -rss_limit_mb=2048 -detect_leaks=0) ;;
  video) grenzen=(-max_len=65536 -malloc_limit_mb=320 -rss_limit_mb=2048) ;;
  setvideo) grenzen=(-max_len=131072 -malloc_limit_mb=128 -rss_limit_mb=1024) ;;
  *) echo "unbekanntes Ziel: $ziel" >&2; exit 2 ;;
esac

status=0
TMPDIR=$tmp ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  "$programm" "$ordner/korpus" -dict="$hier/$ziel.dict" -max_total_time="$sekunden" -timeout=20 \
  -artifact_prefix="$ordner/funde/" -print_final_stats=1 "${grenzen[@]}" > "$ordner/lauf.log" 2>&1 || status=$?

wert() { grep -m1 "^stat::$1:" "$ordner/lauf.log" | awk '{print $2}'; }
funde=$(find "$ordner/funde" -type f -newer "$tmp" | wc -l)
echo "fuzz_$ziel: $(wert number_of_executed_units) Läufe in $sekunden s, $(wert average_exec_per_sec)/s," \
  "$(wert new_units_added) neue Eingaben, Spitze $(wert peak_rss_mb) MB, Funde: $funde (Status $status)"
if [ "$status" -ne 0 ]; then
  grep -E 'ERROR|SUMMARY|runtime error|deadly signal|timeout|out-of-memory|malloc limit' "$ordner/lauf.log" | head -20 >&2
  ls "$ordner/funde" >&2
fi
exit "$status"
