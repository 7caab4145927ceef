#!/usr/bin/env bash
# The terminal hangs up and the book cannot be rewritten: kov writes an emergency copy
# beside it, else in $HOME, else in $TMPDIR. A link planted by someone else at each of
# these names is left alone (the file it points to keeps its contents); the copy is a new
# file under a name of its own, with the book's permission bits (at most 0600 in a
# directory that everyone may write to, such as /tmp).
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-emergency.XXXXXX")
kov_pid=""
trap '[ -n "$kov_pid" ] && kill -9 "$kov_pid" 2>/dev/null; tt_cleanup; rm -rf "$dir"' EXIT

book='  2  48  96  31   4  14@Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @Ms. A. @Jones @1 Low Road @Oldtown @ @ @ @Dear Ann @OT2 3CD @'
left='  1  48  96  31   4  14@Ms. A. @Jones @1 Low Road @Oldtown @ @ @ @Dear Ann @OT2 3CD @'
victim_text='the victim file, which no copy may touch'

# run_and_hang_up BOOKDIR HOME TMPDIR BREAK: starts kov on BOOKDIR/book.dat (mode 0640),
# deletes the first name, runs BREAK (which makes the rewrite fail) and hangs up.
run_and_hang_up() {
    printf '%s' "$book" >"$1/book.dat"
    chmod 0640 "$1/book.dat"
    tt_start -x 80 -y 25 -C "$1" -e "HOME=$2" -e "TMPDIR=$3" -- "$kov" "$1/book.dat"
    tt_wait_for "Smith Mr. J." || tt_fail "no list"
    kov_pid=$(pgrep -P "$(tt_tmux display-message -p -t "$TT_SESSION" '#{pane_pid}')" | head -n 1)
    [ -n "$kov_pid" ] || tt_fail "kov's process not found"
    tt_keys DC
    tt_wait_gone "Smith Mr. J." || tt_fail "the name was not deleted"
    eval "$4"
    tt_tmux kill-server
    local i
    for i in $(seq 100); do
        kill -0 "$kov_pid" 2>/dev/null || { kov_pid=""; return 0; }
        sleep 0.1
    done
    echo "FAIL: kov still runs after the hang-up" >&2
    exit 1
}

# check_copy PLACE MODE: the link at PLACE/book.dat.saved and its victim are as planted,
# and PLACE holds the book in exactly one new copy, book.dat.saved-<pid>-<n>, of MODE.
check_copy() {
    [ -L "$1/book.dat.saved" ] || { echo "FAIL: the link at $1/book.dat.saved was replaced" >&2; exit 1; }
    [ "$(cat "$dir/victim")" = "$victim_text" ] || { echo "FAIL: the victim file was written to" >&2; exit 1; }
    local copies
    copies=$(find "$1" -maxdepth 1 -name 'book.dat.saved-*')
    [ "$(printf '%s\n' "$copies" | grep -c .)" = 1 ] || { echo "FAIL: copies in $1: $copies" >&2; exit 1; }
    [ "$(cat "$copies")" = "$left" ] || { echo "FAIL: the copy holds: $(cat "$copies")" >&2; exit 1; }
    [ "$(stat -c %a "$copies")" = "$2" ] || { echo "FAIL: $copies has mode $(stat -c %a "$copies"), not $2" >&2; exit 1; }
}

printf '%s' "$victim_text" >"$dir/victim"
mkdir -m 0700 "$dir/home" "$dir/nohome"
mkdir -m 1777 "$dir/shared"
for place in books home shared; do
    mkdir -p "$dir/$place"
    ln -s "$dir/victim" "$dir/$place/book.dat.saved"
done
chmod 0755 "$dir/books"

# Beside the book: a directory has taken the book's own name, so the rewrite fails.
run_and_hang_up "$dir/books" "$dir/home" "$dir/shared" 'rm "$dir/books/book.dat"; mkdir "$dir/books/book.dat"'
check_copy "$dir/books" 640
[ -z "$(ls -A "$dir/home" | grep -vxF book.dat.saved)" ] || { echo "FAIL: a copy went to the home directory too" >&2; exit 1; }

# In the home directory: the book's directory has gone.
mkdir "$dir/books2"
run_and_hang_up "$dir/books2" "$dir/home" "$dir/shared" 'mv "$dir/books2" "$dir/gone2"'
check_copy "$dir/home" 640

# In the temporary directory, shared by everyone: no home to go to either.
mkdir "$dir/books3"
run_and_hang_up "$dir/books3" "$dir/nohome/absent" "$dir/shared" 'mv "$dir/books3" "$dir/gone3"'
check_copy "$dir/shared" 600
echo "PASS"
