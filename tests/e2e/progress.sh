#!/usr/bin/env bash
# The screen reaches the terminal while kov works, not only when it waits for a key: a
# print run held by a slow printer command shows "Printing " until the command has ended,
# and the message of a long sort is sent before the sort.
# Usage: bash progress.sh <kov> <kovset>
set -u
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

work=$(mktemp -d "${TMPDIR:-/tmp}/kov-progress.XXXXXX")
trap 'tt_cleanup; rm -rf "$work"' EXIT

# book N: a book of N entries, named Name001 ... in reverse order.
book() {
    local n=$1 i
    printf '%3d  48  96  31   4  14@' "$n"
    for ((i = n; i >= 1; --i)); do printf 'A @Name%03d @ @ @ @ @ @ @ @' "$i"; done
}

# ---- A two-column list to a printer command that takes two seconds.
book 6 >"$work/book.dat"
tt_start -x 80 -y 25 -C "$work" -e "KOV_LPT1=|sleep 2; cat > printed.txt" -- "$kov" book.dat
tt_wait_for "book.dat has 6 entries" || tt_fail "no list"
tt_keys F2
tt_wait_for "Select desired routine" || tt_fail "no routine menu"
tt_keys F3
tt_wait_for "Where do you want to send the output?" || tt_fail "no destination menu"
tt_keys F1
tt_wait_for "Ensure printer 1 is on and press ENTER." || tt_fail "no printer-ready prompt"
tt_keys Enter
tt_wait_for "Printing ..." 2 || tt_fail "\"Printing \" is not shown while the printer command holds the run"
tt_capture | grep -q "Ensure printer" && tt_fail "the printer-ready prompt is still shown during the run"
[ -s "$work/printed.txt" ] && tt_fail "the printer command ended before the screen was checked"
tt_wait_for "book.dat has 6 entries" 10 || tt_fail "the list did not come back after the run"
grep -q "Name001" "$work/printed.txt" || tt_fail "nothing was printed"
tt_keys Escape
tt_wait_exit >/dev/null || tt_fail "kov did not end"

# ---- The sort message of a book of 101 entries reaches the terminal.
book 101 >"$work/book.dat"
tt_start -x 80 -y 25 -C "$work" -- "$kov" book.dat
tt_wait_for "book.dat has 101 entries" || tt_fail "no list"
log="$work/sent.log"
tt_tmux pipe-pane -o -t "$TT_SESSION" "cat >> '$log'"
tt_keys F5
tt_wait_for "Name001" || tt_fail "no list after the sort"
tt_tmux pipe-pane -t "$TT_SESSION"
grep -q "alphabetically" "$log" || tt_fail "the sort message never reached the terminal"
tt_keys Escape
tt_wait_exit >/dev/null || tt_fail "kov did not end"

echo "PASS"
