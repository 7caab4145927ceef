#!/usr/bin/env bash
# Finding a name and paging back in a real terminal, on a full book of 240 names: "/"
# asks on the separator row, Enter shows the page of the name found with it highlighted,
# "/" and Enter alone find the next, PgUp shows the page before, and the book is unchanged.
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-find.XXXXXX")
trap 'tt_cleanup; rm -rf "$dir"' EXIT

tt_full_book "$dir/book.dat"
cp "$dir/book.dat" "$dir/original.dat"

expect_row() {  # ROW COLUMN TEXT
    local line
    line="$(tt_row "$1")$(printf '%132s' '')"
    [ "${line:$2:${#3}}" = "$3" ] || tt_fail "row $1 column $2: expected '$3', got '${line:$2:${#3}}'"
}
# The SGR parameters in force just before TEXT on row ROW (the highlight differs from the list).
sgr_at() { tt_capture_colour | sed -n "$(($1 + 1))p" | awk -v t="$2" '{ i = index($0, t); s = substr($0, 1, i); n = split(s, a, "\033\\["); print a[n] }'; }

tt_start -x 80 -y 25 -C "$dir" -- "$kov" book.dat
tt_wait_for "book.dat has 240 entries" || tt_fail "no list"
lit=$(sgr_at 1 Name000)

tt_type "/"
tt_wait_for " Find:" || tt_fail "no prompt for the find"
expect_row 22 1 " Find:"
expect_row 23 1 "KOV 5.0"
tt_type "name123"
tt_keys Enter
tt_wait_for "Name120 F " || tt_fail "the page of Name123 is not shown"
tt_wait_gone " Find:" || tt_fail "the prompt stayed"
expect_row 1 1 "Name120 F "
expect_row 4 1 "Name123 F "
tt_row 22 | grep -qF "═══" || tt_fail "no separator after the find"
[ "$(sgr_at 4 Name123)" = "$lit" ] || tt_fail "Name123 is not highlighted"

# PgUp: the page before, from its first name.
tt_keys PPage
tt_wait_for "Name080 F " || tt_fail "PgUp did not show the page before"
expect_row 1 1 "Name080 F "

# "/" and Enter alone: the next name holding the same text.
tt_type "/"
tt_wait_for " Find:" || tt_fail "no prompt for the second find"
tt_keys Enter
tt_wait_for "Name120 F " || tt_fail "the second find did not go to Name123"

tt_keys Escape
status=$(tt_wait_exit) || tt_fail "kov did not end"
[ "$status" = 0 ] || tt_fail "exit status $status"
cmp -s "$dir/original.dat" "$dir/book.dat" || tt_fail "the data file changed"
echo "PASS"
