#!/usr/bin/env bash
# The terminal goes away in the middle of an edit: kov saves what was retyped, as Esc
# would, and ends. Once by closing the terminal (the tmux server killed: SIGHUP), once by
# SIGTERM to the program. Then the terminal is closed half way through a new entry (what
# was typed is saved, sorted in) and half way through retyping a field (the field keeps
# its old value). Each save keeps the book as it was as book.dat~.
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-hangup.XXXXXX")
kov_pid=""
trap '[ -n "$kov_pid" ] && kill -9 "$kov_pid" 2>/dev/null; tt_cleanup; rm -rf "$dir"' EXIT

smith='@Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @'
header='  1  48  96  31   4  14@'

# The pid of kov, the child of the wrapper running in the pane.
find_kov() {
    local wrapper
    wrapper=$(tt_tmux display-message -p -t "$TT_SESSION" '#{pane_pid}') || return 1
    pgrep -P "$wrapper" | head -n 1
}

# wait_file EXPECTED: waits until the data file holds exactly EXPECTED.
wait_file() {
    local i
    for i in $(seq 100); do
        [ "$(cat "$dir/book.dat")" = "$1" ] && return 0
        sleep 0.1
    done
    echo "expected: $1" >&2
    echo "on disk:  $(cat "$dir/book.dat")" >&2
    return 1
}

# wait_ended: waits until kov has ended.
wait_ended() {
    local i
    for i in $(seq 100); do
        kill -0 "$kov_pid" 2>/dev/null || { kov_pid=""; return 0; }
        sleep 0.1
    done
    return 1
}

# edit_first_name OLD NEW: starts kov on the book, opens the edit of the one entry, keeps
# the last name and retypes the first name; leaves kov waiting at the next field.
edit_first_name() {
    tt_start -x 80 -y 25 -C "$dir" -- "$kov" book.dat
    tt_wait_for "Smith $1" || tt_fail "no list"
    kov_pid=$(find_kov)
    [ -n "$kov_pid" ] || tt_fail "kov's process not found"
    tt_keys Tab
    tt_wait_for "Current entry for last name is:" || tt_fail "no edit"
    tt_keys F2
    tt_wait_for "Current entry for first name is:" || tt_fail "last name not kept"
    tt_keys F1
    tt_wait_for "Type new entry in field indicated" || tt_fail "no field to type in"
    tt_type "$2"
    tt_keys Enter
    tt_wait_for "Current entry for address line 1 is:" || tt_fail "first name not taken"
}

printf '%sMr. J. %s' "$header" "$smith" >"$dir/book.dat"
edit_first_name "Mr. J." "Dr. J."
tt_tmux kill-server
wait_file "${header}Dr. J. ${smith}" || { echo "FAIL: the retyped name was not saved after the hang-up" >&2; exit 1; }
wait_ended || { echo "FAIL: kov still runs after the hang-up" >&2; exit 1; }
ls -A "$dir" | grep -qvx 'book.dat\|book.dat~' && { echo "FAIL: files left beside the book: $(ls -A "$dir")" >&2; exit 1; }
# The book as it was before the save is kept beside it.
[ "$(cat "$dir/book.dat~")" = "${header}Mr. J. ${smith}" ] || { echo "FAIL: book.dat~ is not the book before the save" >&2; exit 1; }

edit_first_name "Dr. J." "Prof. J."
kill -TERM "$kov_pid"
wait_file "${header}Prof. J. ${smith}" || tt_fail "the retyped name was not saved after SIGTERM"
wait_ended || tt_fail "kov still runs after SIGTERM"
[ "$(cat "$dir/book.dat~")" = "${header}Dr. J. ${smith}" ] || tt_fail "book.dat~ is not the book before the second save"

# Ins, three fields ended with Enter and a fourth half typed, then the terminal closes.
tt_start -x 80 -y 25 -C "$dir" -- "$kov" book.dat
tt_wait_for "Smith Prof. J." || tt_fail "no list"
kov_pid=$(find_kov)
tt_keys IC
for text in Abel Ann "1 Low Road"; do
    tt_wait_for "PRESS ENTER TO END OR SKIP AN ENTRY" || tt_fail "no entry form"
    tt_type "$text"
    tt_keys Enter
done
tt_wait_for "Enter line 2 of address" || tt_fail "the third field was not taken"
tt_type "Old"
tt_wait_for "Old" || tt_fail "the typing does not show"
tt_tmux kill-server
wait_file "  2${header:3}Ann @Abel @1 Low Road @Old @ @ @ @ @ @Prof. J. ${smith}" ||
    { echo "FAIL: the entry being typed was not saved, sorted in" >&2; exit 1; }
wait_ended || { echo "FAIL: kov still runs after the hang-up" >&2; exit 1; }

# Tab: the first name retyped with Enter, the first address line half retyped at the close.
tt_start -x 80 -y 25 -C "$dir" -- "$kov" book.dat
tt_wait_for "Smith Prof. J." || tt_fail "no list"
kov_pid=$(find_kov)
tt_keys Down
tt_keys Tab
tt_wait_for "Current entry for last name is:" || tt_fail "no edit"
tt_wait_for "Smith" || tt_fail "not the edit of Smith"
tt_keys F2
tt_wait_for "Current entry for first name is:" || tt_fail "last name not kept"
tt_keys F1
tt_wait_for "Type new entry in field indicated" || tt_fail "no field to type in"
tt_type "Sir J."
tt_keys Enter
tt_wait_for "Current entry for address line 1 is:" || tt_fail "first name not taken"
tt_keys F1
tt_wait_for "Type new entry in field indicated" || tt_fail "no field to type in"
tt_type "99 Other"
tt_wait_for "99 Other" || tt_fail "the typing does not show"
tt_tmux kill-server
wait_file "  2${header:3}Ann @Abel @1 Low Road @Old @ @ @ @ @ @Sir J. ${smith}" ||
    { echo "FAIL: the half-retyped field did not keep its old value" >&2; exit 1; }
wait_ended || { echo "FAIL: kov still runs after the hang-up" >&2; exit 1; }
echo "PASS"
