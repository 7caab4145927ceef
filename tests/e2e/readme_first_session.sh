#!/usr/bin/env bash
# The README's first session, typed into a real terminal: a new book, two people, labels to
# a file, both exports, Esc; then the files the README promises are there.
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-readme.XXXXXX")
trap 'tt_cleanup; rm -rf "$dir"' EXIT

# Types one entry: the nine answers in form order, "" skipping a field.
add_person() {
    local answer
    tt_wait_for "Enter last name" || tt_fail "no entry form"
    for answer in "$@"; do
        [ -n "$answer" ] && tt_type "$answer"
        tt_keys Enter
        sleep 0.05
    done
    tt_wait_for "Press Ins to add another or Esc to end" || tt_fail "no question after the entry"
}

tt_start -x 80 -y 25 -C "$dir" -- "$kov" book.dat
tt_wait_for "No names on file  book.dat" || tt_fail "no empty-book screen"
tt_keys IC
add_person Smith "Mr. J." "12 High Street" Newtown "" "" "NT1 2AB" "01 234 567" "Dear John"
tt_keys IC
add_person Brown "Ms. A." "3 Mill Lane" Oldbury "" "" "OB4 5CD" "09 876 543" "Dear Anne"
tt_keys Escape
tt_wait_for "book.dat has 2 entries" || tt_fail "no list after adding"
[ "$(tt_row 1)" = " Brown Ms. A." ] || tt_fail "first row is '$(tt_row 1)'"

tt_keys F2
tt_wait_for "Select desired routine" || tt_fail "no print routine menu"
tt_keys F1
tt_wait_for "Enter string (or press Enter)" || tt_fail "no filter question"
tt_keys Enter
tt_wait_for "Where do you want to send the output?" || tt_fail "no destination menu"
tt_keys F3
tt_wait_for "Enter name of file or printer" || tt_fail "no file name question"
tt_type labels.txt
tt_keys Enter
tt_wait_for "book.dat has 2 entries" || tt_fail "no list after printing"

tt_keys F8
sleep 0.3
tt_keys F7
tt_wait_for "Press the character you wish to use to" || tt_fail "no ASCII export box"
tt_type ","
tt_wait_for "Enter name of file to write" || tt_fail "no export file question"
tt_type export.txt
tt_keys Enter
tt_wait_gone "Enter name of file to write" || tt_fail "export box stays"
tt_keys Escape
status=$(tt_wait_exit) || tt_fail "kov did not end"
[ "$status" = 0 ] || tt_fail "exit status $status"
tt_capture | grep -qF "2  names on file  book.dat" || tt_fail "no summary"
tt_capture | grep -qF "2  name(s) added" || tt_fail "no added line"

grep -q "Ms. A. Brown" "$dir/labels.txt" || tt_fail "labels.txt lacks Brown's label"
grep -q "Mr. J. Smith" "$dir/labels.txt" || tt_fail "labels.txt lacks Smith's label"
[ "$(wc -l <"$dir/KOVBASE.TXT")" = 2 ] || tt_fail "KOVBASE.TXT has not two lines"
grep -q "^Ms. A.  ,Brown  ," "$dir/export.txt" || tt_fail "export.txt does not start with Brown"
head -c 24 "$dir/book.dat" | grep -qF "  2  48  96  31   4  14@" || tt_fail "book.dat header"
echo "PASS"
