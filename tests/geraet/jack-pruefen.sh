#!/bin/sh
# Checks that JACK's metadata database answers. Every JACK client, and
# jackd itself, opens it first (Berkeley DB in /dev/shm/jack_db-<uid>, its
# locks in shared memory); a process killed while it held one of them (a
# client killed in the middle of opening or closing) leaves the lock taken
# and every later client and server hangs. A tiny client asks for a server
# that does not exist: with a sound database it gives up at once.
#
# With no JACK server running nobody can be using the database: a stale one
# is removed (the next client makes it afresh). Otherwise the check fails
# with a message saying what to do, instead of the tests hanging.
set -eu
db="/dev/shm/jack_db-$(id -u)"

antwortet() {
  JACK_NO_START_SERVER=1 timeout 10 jack_lsp -s "vindora-probe-$$" > /dev/null 2>&1
  [ $? -ne 124 ]
}
laeuft_ein_jackd() {
  for c in /proc/[0-9]*/comm; do
    [ "$(cat "$c" 2>/dev/null)" = jackd ] && return 0
  done
  return 1
}

antwortet && exit 0
if ! laeuft_ein_jackd; then
  rm -rf "$db"
  antwortet && exit 0
fi
echo "JACKs Metadaten-Datenbank $db hängt: ein JACK-Client wurde mitten im Öffnen oder Schließen" \
  "beendet und hat ihre Sperre nicht freigegeben. Jeder weitere JACK-Client und -Server bliebe stehen." \
  "Alle JACK-Server und -Clients beenden und den Ordner löschen: rm -rf $db" >&2
exit 1
