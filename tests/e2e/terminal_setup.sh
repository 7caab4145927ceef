#!/usr/bin/env bash
# A terminal that cannot be set up (here: no file descriptor left, `ulimit -n`) ends kov and
# kovset with one line on the standard error giving the reason, and status 2; nothing on
# disk changes, and a book that did not exist is not made.
# Usage: bash terminal_setup.sh <kov> <kovset>
set -u
kov=$1
kovset=$2
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux
# The sanitizers need descriptors of their own (a pipe to check memory): with none left they
# report faults of their own making.
if grep -qa __asan_init "$kov"; then
    echo "SKIP: a build with the sanitizers cannot run out of descriptors"
    exit 77
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-setup.XXXXXX")
trap 'tt_cleanup; rm -rf "$dir"' EXIT
printf '  1  48  96  31   4  14@Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @' >"$dir/book.dat"
cp -p "$dir/book.dat" "$dir/before.dat"
# What is in the directory: each file's name, size and modification time (not `ls -l`'s
# columns, which widen with the link counts of the directories around it).
listing() { find "$dir" -mindepth 1 -maxdepth 1 ! -name err -printf '%f %s %T@\n' | LC_ALL=C sort; }
before=$(listing)

# limited N PROGRAM ARGS...: runs the program in the terminal with at most N descriptors,
# its standard error to $dir/err; prints its status.
limited() {
    local n=$1
    shift
    rm -f "$dir/err"
    tt_start -C "$dir" -- bash -c 'exec 2>err; ulimit -n "$0"; exec "$@"' "$n" "$@"
    tt_wait_exit || tt_fail "$* with ulimit -n $n did not end"
}

expect() {  # expect STATUS ERROR-LINE WHAT
    [ "$status" = "$1" ] || tt_fail "$3: status $status, not $1"
    [ "$(cat "$dir/err")" = "$2" ] || tt_fail "$3: the standard error holds: $(cat "$dir/err")"
    [ "$(listing)" = "$before" ] || tt_fail "$3: the directory changed: $(listing)"
}

# Descriptors enough to read the terminal type, but not for the full screen after the book.
status=$(limited 4 "$kov" book.dat)
expect 2 "kov: cannot set up the terminal: Too many open files" "kov on a book"
status=$(limited 4 "$kov" new.dat)
expect 2 "kov: cannot set up the terminal: Too many open files" "kov on a new book"
status=$(limited 4 "$kovset" book.dat)
expect 2 "kovset: cannot set up the terminal: Too many open files" "kovset"
cmp -s "$dir/book.dat" "$dir/before.dat" || tt_fail "the book changed"
echo "PASS"
