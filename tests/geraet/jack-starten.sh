#!/bin/sh
# Starts a private JACK server (dummy driver, 48 kHz, 128 frames) for the
# device tests and waits until it answers. Its name and process id go into
# the folder given as the only argument; a server left there by an
# interrupted run is stopped first.
set -eu
ordner=$1
mkdir -p "$ordner"

ist_unser_jackd() {
  [ -r "/proc/$1/cmdline" ] && tr '\0' ' ' < "/proc/$1/cmdline" | grep -q "^jackd .*-n $2 "
}

if [ -f "$ordner/pid" ] && [ -f "$ordner/name" ]; then
  alt=$(cat "$ordner/pid")
  if ist_unser_jackd "$alt" "$(cat "$ordner/name")"; then kill "$alt" 2>/dev/null || true; fi
fi
rm -f "$ordner/pid" "$ordner/name"

# JACK keeps its metadata in one database per user whose lock lives in
# shared memory: a client killed while holding it leaves every later client
# hanging in jack_client_open. With no server running nobody can be using
# it, so it is made afresh. The same holds for JACK's server registry: a
# server that was killed stays registered under its name and process id, and
# once that id belongs to another process (ids are reused) a new
# server of the same name is refused as "already active"; stale entries also
# fill the registry's few places ("Too many servers already active").
# Servers of several lanes (and build trees) start side by side: one at a
# time decides whether the database is stale and starts its server, under a
# lock on the shared memory folder itself (no file is left behind).
exec 9< /dev/shm
flock 9

laeuft_ein_jackd() {
  for c in /proc/[0-9]*/comm; do
    [ "$(cat "$c" 2>/dev/null)" = jackd ] && return 0
  done
  return 1
}
if ! laeuft_ein_jackd; then rm -rf "/dev/shm/jack_db-$(id -u)" /dev/shm/jack-shm-registry; fi
# A database left stale while other servers run would hang this server at
# its start: refused with a message instead.
sh "$(dirname "$0")/jack-pruefen.sh"

# A new name each run: nothing left over can answer in its place.
name="vindora-test-$$"
# The server must not hold the lock (fd 9) for its whole life.
jackd --no-realtime -n "$name" -d dummy -r 48000 -p 128 < /dev/null > "$ordner/jackd.log" 2>&1 9<&- &
echo $! > "$ordner/pid"
echo "$name" > "$ordner/name"
if ! jack_wait -w -s "$name" -t 10 > /dev/null 2>&1; then
  echo "jackd antwortet nicht:" >&2
  cat "$ordner/jackd.log" >&2
  kill "$(cat "$ordner/pid")" 2>/dev/null || true
  exit 1
fi
