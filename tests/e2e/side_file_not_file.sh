#!/usr/bin/env bash
# A FIFO where a session's book keeps its side file: the session starts and runs as ever
# (nothing waits on the FIFO), its save puts the side file in the FIFO's place by a rename,
# as the command-line modes do, and once the screen is given back the user is told on the
# error output what was passed over. A session that saves nothing leaves the FIFO and says
# the same. The screens are those of any session. Needs tmux.
# Usage: bash side_file_not_file.sh <kov>
set -u
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux
dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-side-not-file.XXXXXX")
trap 'tt_cleanup; rm -rf "$dir"' EXIT
cd "$dir" || exit 1

for i in 1 2 3; do
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p-%s\r\nN:Person%s;Ann;;;\r\nEMAIL:p-%s@example.org\r\nEND:VCARD\r\n' "$i" "$i" "$i"
done >people.vcf
said="kov: B.dat.cards: passed over: it is a named pipe (FIFO), not a file"

# A session that changes nothing: the FIFO stays, and the user hears of it.
"$kov" --import people.vcf B.dat >/dev/null || tt_fail "the import failed"
rm B.dat.cards
mkfifo B.dat.cards
tt_start -C "$dir" -- bash -c 'exec "$0" B.dat 2>err' "$kov"
tt_wait_for "B.dat has 3 entries" || tt_fail "the session did not start beside a FIFO"
tt_keys Escape
status=$(tt_wait_exit) || tt_fail "the session did not end"
[ "$status" = 0 ] || tt_fail "the session ended with status $status"
[ -p B.dat.cards ] || tt_fail "a session that saved nothing changed the FIFO"
[ "$(cat err)" = "$said" ] || tt_fail "the error output of an unchanged session: $(cat err)"

# A session that saves: the side file takes the FIFO's place, every entry with its UID.
tt_start -C "$dir" -- bash -c 'exec "$0" B.dat 2>err' "$kov"
tt_wait_for "B.dat has 3 entries" || tt_fail "the session did not start beside a FIFO"
tt_keys DC   # Person1, the first of the list, goes
tt_wait_for "B.dat has 2 entries" || tt_fail "Del deleted nothing"
tt_keys Escape
status=$(tt_wait_exit) || tt_fail "the save did not end"
[ "$status" = 0 ] || tt_fail "the session ended with status $status"
tt_capture | grep -q "2  names on file  B.dat" || tt_fail "the summary is not there: $(tt_capture)"
[ "$(cat err)" = "$said" ] || tt_fail "the error output of the save: $(cat err)"
[ -f B.dat.cards ] && [ ! -p B.dat.cards ] || tt_fail "the save left the FIFO at the side file's name"
"$kov" --export vcard B.dat >out.vcf 2>exp.err || tt_fail "the export after the session: $(cat exp.err)"
[ ! -s exp.err ] || tt_fail "the export after the session said: $(cat exp.err)"
[ "$(grep -c '^BEGIN:VCARD' out.vcf)" = 2 ] || tt_fail "the export has $(grep -c '^BEGIN:VCARD' out.vcf) people, not 2"
echo "PASS"
