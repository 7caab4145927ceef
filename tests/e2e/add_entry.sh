#!/usr/bin/env bash
# Adds an entry whose name has a letter outside ASCII in a real terminal, ends with Esc,
# and checks the bytes of the data file: the letter is stored as its CP437 code.
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-add-entry.XXXXXX")
trap 'tt_cleanup; rm -rf "$dir"' EXIT

tt_start -x 80 -y 25 -C "$dir" -- "$kov" book.dat
tt_wait_for "No names on file  book.dat" || tt_fail "no empty-book screen"
tt_keys IC
tt_wait_for "Enter last name" || tt_fail "no entry form"
tt_wait_for "ENTER INPUT REQUESTED ON UPPER LINE IN FIELDS INDICATED" || tt_fail "no instruction line"
tt_type "Müller"
tt_keys Enter
tt_wait_for "Enter title and first name (or initials)" || tt_fail "last name not taken"
tt_type "Hans"
tt_keys Enter
tt_wait_for "Enter line 1 of address" || tt_fail "first name not taken"
tt_type "Hauptstraße 1"
tt_keys Enter
for prompt in "Enter line 2 of address" "Enter line 3 of address" "Enter line 4 of address" \
    "Enter postal code" "Enter telephone number" "Enter greeting for letter"; do
    tt_wait_for "$prompt" || tt_fail "no prompt: $prompt"
    tt_keys Enter
done
tt_wait_for "Press Ins to add another or Esc to end" || tt_fail "no question after the entry"
tt_keys Escape
tt_wait_for "book.dat has 1 entries" || tt_fail "no list after adding"
tt_capture | grep -qF "Müller Hans" || tt_fail "the new name is not in the list"
tt_keys Escape
status=$(tt_wait_exit) || tt_fail "kov did not end"
[ "$status" = 0 ] || tt_fail "exit status $status"
tt_capture | grep -qF "1  name(s) added" || tt_fail "no summary line for the added name"

expected="$dir/expected"
printf '  1  48  96  31   4  14@Hans @M\x81ller @Hauptstra\xe1e 1 @ @ @ @ @ @ @' >"$expected"
if ! cmp -s "$expected" "$dir/book.dat"; then
    echo "expected: $(od -c "$expected")" >&2
    echo "written:  $(od -c "$dir/book.dat" 2>&1)" >&2
    tt_fail "data file bytes differ"
fi
echo "PASS"
