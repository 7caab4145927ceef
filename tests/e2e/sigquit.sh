#!/usr/bin/env bash
# SIGQUIT from outside is taken as SIGTERM is: kov saves as Esc would and ends (a deletion
# made just before is kept), kovset ends without writing. Ctrl-\ typed on the terminal is an
# ordinary key (the terminal is in raw mode) and ends nothing.
# Usage: bash sigquit.sh <kov> <kovset>
set -u
kov=$1
kovset=$2
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-sigquit.XXXXXX")
trap 'tt_cleanup; rm -rf "$dir"' EXIT
header2='  2  48  96  31   4  14@'
jones='Ms. A. @Jones @3 Low Road @ @ @ @ @Dear Ann @AB1 2CD @'
smith='Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @'
printf '%s%s%s' "$header2" "$jones" "$smith" >"$dir/book.dat"
cp "$dir/book.dat" "$dir/before.dat"

# The pid of the program, the child of the wrapper running in the pane.
program_pid() { pgrep -P "$(tt_tmux display-message -p -t "$TT_SESSION" '#{pane_pid}')" | head -n 1; }

tt_start -C "$dir" -- "$kov" book.dat
tt_wait_for "book.dat has 2 entries" || tt_fail "no list"
pid=$(program_pid)
[ -n "$pid" ] || tt_fail "kov's process not found"
tt_keys 'C-\'
sleep 0.3
tt_running || tt_fail "Ctrl-\\ typed ended kov"
cmp -s "$dir/book.dat" "$dir/before.dat" || tt_fail "Ctrl-\\ typed changed the book"
tt_keys DC
tt_wait_for "book.dat has 1 entries" || tt_fail "Del deleted nothing"
kill -QUIT "$pid"
status=$(tt_wait_exit) || tt_fail "kov still runs after SIGQUIT"
[ "$status" = 0 ] || tt_fail "kov ended with status $status after SIGQUIT"
[ "$(cat "$dir/book.dat")" = "  1  48  96  31   4  14@$smith" ] || tt_fail "the deletion was not saved: $(cat "$dir/book.dat")"
cmp -s "$dir/book.dat~" "$dir/before.dat" || tt_fail "book.dat~ is not the book as it was"
ls "$dir"/core* >/dev/null 2>&1 && tt_fail "kov dumped core"

# kovset ends without writing anything.
cp "$dir/book.dat" "$dir/saved.dat"
cp "$dir/book.dat~" "$dir/saved.dat~"
tt_start -C "$dir" -- "$kovset" book.dat
tt_wait_for "Press F1 to modify display attributes" || tt_fail "kovset asks nothing"
pid=$(program_pid)
kill -QUIT "$pid"
status=$(tt_wait_exit) || tt_fail "kovset still runs after SIGQUIT"
[ "$status" = 0 ] || tt_fail "kovset ended with status $status after SIGQUIT"
cmp -s "$dir/book.dat" "$dir/saved.dat" || tt_fail "kovset changed the file after SIGQUIT"
cmp -s "$dir/book.dat~" "$dir/saved.dat~" || tt_fail "kovset changed book.dat~ after SIGQUIT"
echo "PASS"
