#!/usr/bin/env bash
# The book's directory disappears while kov runs: the save at Esc fails, the screen says
# so with the system's reason, R tries again (and fails again), N saves under another name.
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-save-failure.XXXXXX")
trap 'tt_cleanup; rm -rf "$dir"' EXIT
mkdir "$dir/sub"
original='  1  48  96  31   4  14@Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @'
printf '%s' "$original" >"$dir/sub/book.dat"

tt_start -x 100 -y 25 -C "$dir" -- "$kov" "$dir/sub/book.dat"
tt_wait_for "Smith Mr. J." || tt_fail "no list"
tt_keys Tab
tt_wait_for "Current entry for last name is:" || tt_fail "no edit"
tt_keys F2
tt_wait_for "Current entry for first name is:" || tt_fail "last name not kept"
tt_keys F1
tt_wait_for "Type new entry in field indicated" || tt_fail "no field to type in"
tt_type "Dr. J."
tt_keys Enter
for field in "address line 1" "address line 2" "address line 3" "address line 4" "postal code" \
    "telephone no." "greeting"; do
    tt_wait_for "Current entry for $field is:" || tt_fail "no question for $field"
    tt_keys F2
done
tt_wait_for "Smith Dr. J." || tt_fail "the edited name is not in the list"

mv "$dir/sub" "$dir/gone"
tt_keys Escape
tt_wait_for "The names could not be saved to file" || tt_fail "no report of the failed save"
tt_capture | grep -qF "$dir/sub/book.dat" || tt_fail "the report does not name the file"
tt_capture | grep -qF "No such file or directory" || tt_fail "the report does not give the reason"
tt_keys r
sleep 0.3
tt_running || tt_fail "kov ended after a retry that failed"
tt_wait_for "Press R to try again, or N to save to another file" || tt_fail "no question after the retry"
tt_keys n
tt_wait_for "Save to file:" || tt_fail "no prompt for another name"
tt_type "$dir/rescued.dat"
tt_keys Enter
status=$(tt_wait_exit) || tt_fail "kov did not end after saving elsewhere"
[ "$status" = 0 ] || tt_fail "exit status $status"
tt_capture | grep -qF "1  names on file  $dir/rescued.dat" || tt_fail "no summary naming the new file"
tt_capture | grep -qF "1  name(s) edited" || tt_fail "no edited line"

[ "$(cat "$dir/gone/book.dat")" = "$original" ] || tt_fail "the old file changed"
[ "$(cat "$dir/rescued.dat")" = "${original/Mr. J. /Dr. J. }" ] || tt_fail "the book saved elsewhere is not the edited one"
echo "PASS"
