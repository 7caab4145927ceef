#!/usr/bin/env bash
# Messages on the terminal show the control characters of what they quote escaped or
# replaced: a terminal type with ESC [2J in it, and a data file name with a carriage return.
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-message-controls.XXXXXX")
trap 'tt_cleanup; rm -rf "$dir"' EXIT

tt_start -x 80 -y 25 -C "$dir" -e $'TERM=vt\033[2Jowned' -- "$kov" book.dat
status=$(tt_wait_exit) || tt_fail "kov did not end"
[ "$status" = 2 ] || tt_fail "status $status, not 2"
tt_capture | grep -qF 'vt\u001B[2Jowned' || tt_fail "the terminal type is not shown escaped: $(tt_capture)"

tt_start -x 80 -y 25 -C "$dir" -- "$kov" $'/nonexistent/a\rb.dat'
status=$(tt_wait_exit) || tt_fail "kov did not end on a name it cannot open"
tt_capture | grep -qF ' File /nonexistent/a?b.dat cannot be opened' || tt_fail "the file name is not shown whole: $(tt_capture)"
echo "PASS"
