#!/usr/bin/env bash
# An output that cannot be opened: the reason stands whole below the message, in at most
# two rows broken between words, and the key prompt keeps its row. LPT1 set to a path of
# 70 characters in a missing directory (the path is shown: the screen names only LPT1),
# then a typed name in a missing directory (the name is on the screen: the reason alone).
set -u
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-reason.XXXXXX")
trap 'tt_cleanup; rm -rf "$dir"' EXIT
{
    printf '%3d %3d %3d %3d %3d %3d@' 1 48 96 31 4 14
    printf 'Anna @Smith @1 High St @Townsville @ @ @555 1234 @Dear Anna @AB1 2CD @'
} >"$dir/book.dat"

lpt1=$dir/missing/
lpt1=$lpt1$(printf 'd%.0s' $(seq $((70 - ${#lpt1} - 9))))/lpt1.out
[ ${#lpt1} = 70 ] || tt_fail "the path has ${#lpt1} characters"

tt_start -C "$dir" -e "KOV_LPT1=$lpt1" -- "$kov" book.dat
tt_wait_for "Smith" || tt_fail "no list"
tt_keys F2
tt_wait_for "Select desired routine" || tt_fail "no routine menu"
tt_keys F6
tt_wait_for "Where do you want to send the output?" || tt_fail "no destination menu"
tt_keys F1
tt_wait_for "exists and cannot be overwritten." || tt_fail "no open-failure message"
screen=$(tt_capture)
row() { sed -n "$(($1 + 1))p" <<<"$screen"; }
[ "$(row 1)" = "                File or subdirectory with that name already" ] || tt_fail "first message row moved"
[ "$(row 2)" = "                exists and cannot be overwritten." ] || tt_fail "second message row moved"
[ "$(row 3)" = "                ${lpt1:0:63}" ] || tt_fail "first reason row: $(row 3)"
[ "$(row 4)" = "                ${lpt1:63}: No such file or directory" ] || tt_fail "second reason row: $(row 4)"
[ "$(row 24)" = "                     *** Press ENTER to continue ***" ] || tt_fail "the key prompt moved"
tt_keys Enter
tt_wait_gone "exists and cannot be overwritten." || tt_fail "the message stayed"
tt_wait_for "Smith" || tt_fail "list not back"

# A typed name: it stays on the screen, so the reason comes without it.
tt_keys F2
tt_wait_for "Select desired routine" || tt_fail "no routine menu (typed name)"
tt_keys F6
tt_wait_for "Where do you want to send the output?" || tt_fail "no destination menu (typed name)"
tt_keys F3
tt_wait_for "Enter name of file or printer" || tt_fail "no name question"
tt_type "missing/list.txt"
tt_keys Enter
tt_wait_for "exists and cannot be overwritten." || tt_fail "no open-failure message (typed name)"
[ "$(tt_row 3)" = "                No such file or directory" ] || tt_fail "reason of the typed name: $(tt_row 3)"
tt_row 12 | grep -qF "Enter name of file or printer  missing/list.txt" || tt_fail "the typed name is gone"
tt_keys Enter
tt_wait_gone "exists and cannot be overwritten." || tt_fail "the message stayed (typed name)"
tt_keys Escape
status=$(tt_wait_exit) || tt_fail "kov did not end"
[ "$status" = 0 ] || tt_fail "status $status"
exit 0
