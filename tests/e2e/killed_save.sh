#!/usr/bin/env bash
# A save killed half way through its rewrite in place, run by a second user in a directory
# that takes no new file: the copy made first is in the state directory, an older NAME~ is
# beside the book. The next start names the state directory's copy with its date, and the
# README's recovery step (copy the file named over the book) gives the book back as it was.
# The kill is real: strace delivers SIGKILL when the rewrite, its bytes written, comes to
# cut the file to its new size. Needs root (CI runs as root), setpriv and strace.
# Usage: bash killed_save.sh <kov> <kovset>
set -u
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux
[ "$(id -u)" = 0 ] || { echo "SKIP: a second user needs root"; exit 77; }
command -v setpriv >/dev/null || { echo "SKIP: setpriv is not installed (util-linux)"; exit 77; }
command -v strace >/dev/null || { echo "SKIP: strace is not installed (apt-get install strace)"; exit 77; }

user=65534
work=$(mktemp -d "${TMPDIR:-/tmp}/kov-killed.XXXXXX")
trap 'tt_cleanup; rm -rf "$work"' EXIT
chmod 755 "$work"
books=$work/books   # root's: the second user may change the book but make no file here
mkdir "$books" "$work/state"
chown "$user:$user" "$work/state"
tt_full_book "$books/book.dat"
printf '  1  48  96  31   4  14@F @Old @1 Road @Town @ @ @555 @Dear F @P @' >"$books/book.dat~"
touch -d '-2 hours' "$books/book.dat~"
chown "$user:$user" "$books/book.dat" "$books/book.dat~"
cp "$books/book.dat" "$work/before.dat"
as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups --)
state_env=(-e "XDG_STATE_HOME=$work/state" -e "HOME=$work/state")

tt_start -C "$books" "${state_env[@]}" -- strace -o /dev/null -e trace=ftruncate -e inject=ftruncate:signal=KILL \
    "${as_user[@]}" "$kov" book.dat
tt_wait_for "book.dat has 240 entries" || tt_fail "the session did not start"
tt_keys DC
tt_wait_for "book.dat has 239 entries" || tt_fail "Del deleted nothing"
tt_keys Escape
tt_wait_exit >/dev/null || tt_fail "the killed save did not end"
copy="$work/state/kov/$(printf '%s' "$books/book.dat" | tr / %)~"
[ -f "$copy" ] || tt_fail "no copy in the state directory: $(ls -la "$work/state/kov" 2>&1)"
cmp -s "$copy" "$work/before.dat" || tt_fail "the state directory's copy is not the book as it was"
"$kov" --export csv "$books/book.dat" >/dev/null 2>&1 && tt_fail "the save was not killed half way: the book is whole"
[ "$(stat -c %a "$copy")" = 600 ] || tt_fail "the copy has mode $(stat -c %a "$copy"), more than the book's 644 for its owner"

# The next start names the newest whole copy, the state directory's, with its date.
tt_start -x 132 -C "$books" "${state_env[@]}" -- "${as_user[@]}" "$kov" book.dat
tt_wait_for "damaged" || tt_fail "the damaged book was not refused"
tt_wait_exit >/dev/null || tt_fail "kov did not end"
said=$(tt_capture | tr -s ' \n' '  ')
dated=$(date -r "$copy" '+%Y-%m-%d %H:%M')
named=$(sed -n 's/.*The book as it was before its last save is in \(.*\) (dated \([-0-9: ]*\))\..*/\1|\2/p' <<<"$said")
[ "$named" = "$copy|$dated" ] || tt_fail "the message named \"$named\", not \"$copy|$dated\""

# The README's recovery step: end kov, then copy the copy named over the book.
"${as_user[@]}" cp "${named%|*}" "$books/book.dat" || tt_fail "the recovery step failed"
cmp -s "$books/book.dat" "$work/before.dat" || tt_fail "the recovery step did not give back the book"
echo "PASS"
