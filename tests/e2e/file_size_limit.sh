#!/usr/bin/env bash
# A file-size limit (ulimit -f) smaller than the book: the save fails as on a full disk
# instead of ending the program. kov shows the failed-save screen, stays for a retry and,
# once the limit is lifted, saves elsewhere; kovset says the file was not modified. Both
# run with SIGXFSZ at its default action, as a shell starts them.
kov=$1 kovset=$2
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux
command -v prlimit >/dev/null || { echo "SKIP: prlimit is not installed (util-linux)"; exit 77; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-fsize.XXXXXX")
trap 'tt_cleanup; rm -rf "$dir"' EXIT

# A full book: 240 entries, about 20 KB.
{
    printf '240  48  96  31   4  14@'
    for i in $(seq 100 339); do
        printf 'Mr. J. @Smith%s @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @' "$i"
    done
} >"$dir/book.dat"
cp "$dir/book.dat" "$dir/original.dat"
[ "$(stat -c %s "$dir/book.dat")" -gt 16384 ] || { echo "FAIL: the book is too small for the test" >&2; exit 1; }

# The limit is a soft one of 8 KiB; the shell leaves SIGXFSZ at its default for the program.
limited() { printf 'trap - XFSZ; ulimit -S -f 8; exec "$0" "$@"'; }

leftovers() { ls -A "$dir" | grep -vxF -e book.dat -e original.dat -e rescued.dat; }

tt_start -x 80 -y 25 -C "$dir" -- bash -c "$(limited)" "$kov" book.dat
tt_wait_for "Smith100 Mr. J." || tt_fail "no list"
kov_pid=$(pgrep -P "$(tt_tmux display-message -p -t "$TT_SESSION" '#{pane_pid}')" | head -n 1)
[ -n "$kov_pid" ] || tt_fail "kov's process not found"
tt_keys DC
tt_wait_gone "Smith100 Mr. J." || tt_fail "the name was not deleted"
tt_keys Escape
tt_wait_for "The names could not be saved to file" || tt_fail "no failed-save screen"
tt_capture | grep -qF "File too large" || tt_fail "the reason is not given"
tt_keys r
sleep 0.5
tt_running || tt_fail "kov ended at the retry"
tt_wait_for "Press R to try again, or N to save to another file" || tt_fail "no question after the retry"
[ -z "$(leftovers)" ] || tt_fail "files left beside the book: $(leftovers)"
cmp -s "$dir/book.dat" "$dir/original.dat" || tt_fail "the book changed"

# The user makes room (here: the limit is lifted) and saves under another name.
prlimit --pid "$kov_pid" --fsize=unlimited: || tt_fail "cannot lift the limit"
tt_keys n
tt_wait_for "Save to file:" || tt_fail "no prompt for another name"
tt_type "rescued.dat"
tt_keys Enter
status=$(tt_wait_exit) || tt_fail "kov did not end after saving elsewhere"
[ "$status" = 0 ] || tt_fail "kov ended with status $status"
tt_capture | grep -qF "239  names on file  rescued.dat" || tt_fail "no summary"
want=$(sed 's/^240 /239 /; s/Mr\. J\. @Smith100 @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @//' \
    "$dir/original.dat")
[ "$(cat "$dir/rescued.dat")" = "$want" ] || tt_fail "the book saved elsewhere is not the changed one"
cmp -s "$dir/book.dat" "$dir/original.dat" || tt_fail "the book changed"
[ -z "$(leftovers)" ] || tt_fail "files left beside the book: $(leftovers)"

# kovset: F2 restores the default colours, and the rewrite meets the limit.
tt_start -x 80 -y 25 -C "$dir" -- bash -c "$(limited)" "$kovset" book.dat
tt_wait_for "F2 to restore default values." || tt_fail "kovset asks nothing"
tt_keys F2
status=$(tt_wait_exit) || tt_fail "kovset did not end"
[ "$status" = 0 ] || tt_fail "kovset ended with status $status"
tt_capture | grep -qF "File book.dat not modified - writing: File too large." || tt_fail "kovset does not say why"
cmp -s "$dir/book.dat" "$dir/original.dat" || tt_fail "kovset changed the book"
[ -z "$(leftovers)" ] || tt_fail "files left beside the book: $(leftovers)"
echo "PASS"
