#!/usr/bin/env bash
# Counts xruns on a private JACK dummy server at 256 frames: the engine with
# five tracks playing against an empty callback, each for the given seconds
# (default 60). Builds vindora_xruns first.
set -euo pipefail
cd "$(dirname "$0")/.."
sekunden=${1:-60}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j"$(nproc)" --target vindora_xruns > /dev/null
name="vindora-xruns-$$"
jackd --no-realtime -n "$name" -d dummy -r 48000 -p 256 < /dev/null > /dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT
jack_wait -w -s "$name" -t 10 > /dev/null 2>&1
JACK_DEFAULT_SERVER="$name" build/bench/vindora_xruns "$sekunden"
