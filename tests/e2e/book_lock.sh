#!/usr/bin/env bash
# The lock of the real programs: a command-line mode that only reads the book (--export)
# takes a shared lock, so readers never wait for each other, while a book open in a session
# is refused at once with the in-use message and a non-zero status.
# Usage: bash book_lock.sh <kov> <kovset>
set -u
kov=$1
kovset=$2
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux
command -v flock >/dev/null || { echo "SKIP: flock(1) is not installed (util-linux)"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kov-lock.XXXXXX")
trap 'tt_cleanup; rm -rf "$work"' EXIT
cd "$work" || exit 1
printf '  1  48  96  31   4  14@Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @' >book.dat
cp book.dat before.dat
in_use="kov: book.dat is in use - it is open in another session; it has been left as it was"

# Two readers at once: an export while another reader holds its shared lock.
flock -s book.dat "$kov" --export csv book.dat >out.csv 2>err || tt_fail "export beside a reader: status $? ($(cat err))"
grep -q '"Smith ' out.csv || tt_fail "the export beside a reader wrote no entry"

# A session started while a reader holds the book is told it is in use.
( exec 9<book.dat && flock -s 9 && exec sleep 30 ) &
holder=$!
for _ in $(seq 50); do flock -n -x book.dat true 2>/dev/null || break; sleep 0.1; done
tt_start -C "$work" -- "$kov" book.dat
tt_wait_for "is in use" || tt_fail "a session beside a reader was not refused"
tt_wait_exit >/dev/null || tt_fail "kov did not end"
kill "$holder"
wait "$holder" 2>/dev/null

# An export of a book open in a session is refused at once, not after the session.
tt_start -C "$work" -- "$kov" book.dat
tt_wait_for "book.dat has 1 entries" || tt_fail "the session did not start"
started=$(date +%s)
timeout 5 "$kov" --export vcard book.dat >out.vcf 2>err
status=$?
[ $status = 124 ] && tt_fail "the export waited for the session"
[ $status != 0 ] || tt_fail "the export of a book open in a session succeeded"
[ "$(cat err)" = "$in_use" ] || tt_fail "the export said: $(cat err)"
[ -s out.vcf ] && tt_fail "the refused export wrote to its standard output"
[ $(( $(date +%s) - started )) -le 2 ] || tt_fail "the refusal took more than two seconds"
tt_keys Escape
[ "$(tt_wait_exit)" = 0 ] || tt_fail "the session did not end well"
cmp -s book.dat before.dat || tt_fail "the book changed"
"$kov" --export vcard book.dat >out.vcf 2>err || tt_fail "the export after the session failed: $(cat err)"
# An export keeps its shared lock until the side file it makes is in place: held at that
# rename, it keeps an import (and so a session) out, and the side file is whole after it.
if command -v strace >/dev/null; then
    rm -f book.dat.cards book.dat.bodies
    ( ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 exec strace -f -o /dev/null \
        -e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:delay_enter=30000000:when=1 \
        "$kov" --export vcard book.dat >out.vcf 2>err ) &
    exporter=$!
    for _ in $(seq 100); do ls .book.dat.cards.new-* >/dev/null 2>&1 && break; sleep 0.1; done
    ls .book.dat.cards.new-* >/dev/null 2>&1 || tt_fail "the export made no side file"
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:Young;Ann;;;\r\nEND:VCARD\r\n' >ann.vcf
    "$kov" --import ann.vcf book.dat >out 2>err.import && tt_fail "an import while the export saved its side file succeeded"
    [ "$(cat err.import)" = "$in_use" ] || tt_fail "the import beside the export said: $(cat err.import)"
    # Without strace the export goes on at once and puts the side file in place.
    kill -KILL "$exporter" 2>/dev/null
    wait "$exporter" 2>/dev/null
    for _ in $(seq 100); do [ -s book.dat.cards ] && break; sleep 0.1; done
    [ -s book.dat.cards ] || tt_fail "the export's side file was not put in place"
    cmp -s book.dat before.dat || tt_fail "the book changed beside the export"
fi
echo "PASS"
