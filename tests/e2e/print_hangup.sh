#!/usr/bin/env bash
# A printer command that does not end (a print queue that never answers): SIGTERM to kov
# while it runs, and later the terminal closed while one runs, each end kov with the book
# saved, without waiting for the command, and with nothing of the command left running.
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-print-hangup.XXXXXX")
kov_pid=""
cleanup() {
    [ -n "$kov_pid" ] && kill -9 "$kov_pid" 2>/dev/null
    local g
    for g in "$dir"/cmd*.pid; do [ -s "$g" ] && kill -9 -- "-$(cat "$g")" 2>/dev/null; done
    tt_cleanup
    rm -rf "$dir"
}
trap cleanup EXIT

book='  3  48  96  31   4  14@Anna @Smith @1 High St @Townsville @ @ @555 1234 @Dear Anna @AB1 2CD @Bo @Lee @2 Low Rd @Leeds @ @ @555 9876 @Dear Bo @LS1 1AA @Cy @Ray @3 Mid Way @York @ @ @ @Dear Cy @YO1 1AA @'
lee='Bo @Lee @2 Low Rd @Leeds @ @ @555 9876 @Dear Bo @LS1 1AA @'
ray='Cy @Ray @3 Mid Way @York @ @ @ @Dear Cy @YO1 1AA @'
printf '%s' "$book" >"$dir/book.dat"

# The command records its process id (its group's id too), then waits ten minutes.
command_for() { printf '|echo $$ > %q; sleep 600; cat >/dev/null' "$dir/$1"; }

# start_kov: kov on the book, the first name deleted (a change to save).
start_kov() {
    tt_start -x 80 -y 25 -C "$dir" -e "KOV_LPT1=$(command_for cmd1.pid)" -e "KOV_PRN=$(command_for cmd2.pid)" \
        -- "$kov" book.dat
    tt_wait_for "Smith Anna" || tt_fail "no list"
    kov_pid=$(pgrep -P "$(tt_tmux display-message -p -t "$TT_SESSION" '#{pane_pid}')" | head -n 1)
    [ -n "$kov_pid" ] || tt_fail "kov's process not found"
    tt_keys DC
    tt_wait_gone "Smith Anna" || tt_fail "the name was not deleted"
}

# wait_command FILE: the command's process id, once it runs.
wait_command() {
    local i
    for i in $(seq 100); do
        [ -s "$dir/$1" ] && { cat "$dir/$1"; return 0; }
        sleep 0.1
    done
    return 1
}

# ended_within SECONDS: kov has ended (a generous bound, far below the command's 600 s).
ended_within() {
    local i
    for i in $(seq $(($1 * 10))); do
        kill -0 "$kov_pid" 2>/dev/null || { kov_pid=""; return 0; }
        sleep 0.1
    done
    return 1
}

# group_left PGID: what of the process group still runs (zombies waiting for init aside).
group_left() { ps -e -o pgid=,stat=,pid=,args= | awk -v g="$1" '$1 == g && $2 !~ /^Z/'; }

# SIGTERM while the telephone directory is with the LPT1 command.
start_kov
tt_keys F2
tt_wait_for "Select desired routine" || tt_fail "no routine menu"
tt_keys F6
tt_wait_for "Where do you want to send the output?" || tt_fail "no destination menu"
tt_keys F1
tt_wait_for "Ensure printer 1 is on and press ENTER." || tt_fail "no printer-ready prompt"
tt_keys Enter
group=$(wait_command cmd1.pid) || tt_fail "the printer command did not start"
[ "$(ps -o pgid= -p "$group" | tr -d ' ')" = "$group" ] || tt_fail "the command has no process group of its own"
kill -TERM "$kov_pid"
ended_within 30 || tt_fail "kov still waits for the printer command after SIGTERM"
[ "$(cat "$dir/book.dat")" = "  2  48  96  31   4  14@$lee$ray" ] || tt_fail "the book was not saved: $(cat "$dir/book.dat")"
[ -z "$(group_left "$group")" ] || tt_fail "left running: $(group_left "$group")"
status=$(tt_wait_exit) || tt_fail "the wrapper did not see kov end"
[ "$status" = 0 ] || tt_fail "kov ended with status $status"

# The terminal closes during a quick print (p) to the PRN command.
printf '%s' "$book" >"$dir/book.dat"
start_kov
tt_keys p
group=$(wait_command cmd2.pid) || tt_fail "the quick-print command did not start"
tt_tmux kill-server
ended_within 30 || { echo "FAIL: kov still waits for the printer command after the hang-up" >&2; exit 1; }
[ "$(cat "$dir/book.dat")" = "  2  48  96  31   4  14@$lee$ray" ] ||
    { echo "FAIL: the book was not saved: $(cat "$dir/book.dat")" >&2; exit 1; }
[ -z "$(group_left "$group")" ] || { echo "FAIL: left running: $(group_left "$group")" >&2; exit 1; }
echo "PASS"
