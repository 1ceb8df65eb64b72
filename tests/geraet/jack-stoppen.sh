#!/bin/sh
# Stops the JACK server that jack-starten.sh started in the given folder.
set -eu
ordner=$1
[ -f "$ordner/pid" ] || exit 0
pid=$(cat "$ordner/pid")
name=$(cat "$ordner/name" 2>/dev/null || true)
if [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' < "/proc/$pid/cmdline" | grep -q "^jackd .*-n $name "; then
  kill "$pid"
  i=0
  while [ -d "/proc/$pid" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  # The semaphores and shared memory of this server's name, once it is gone.
  if [ ! -d "/proc/$pid" ] && [ -n "$name" ]; then
    rm -f /dev/shm/jack_sem.*_"$name"_* /dev/shm/jack_"$name"_*
  fi
fi
rm -f "$ordner/pid" "$ordner/name"
