#!/usr/bin/env bash
# A full book of 240 names in a real terminal: the list pages through six pages of 40,
# the highlight follows the cursor keys, PgDn on the last page rings and starts again,
# and Esc with nothing changed leaves the data file as it was.
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-list.XXXXXX")
trap 'tt_cleanup; rm -rf "$dir"' EXIT

tt_full_book "$dir/book.dat"
cp "$dir/book.dat" "$dir/original.dat"

# The colours in effect where TEXT starts on row ROW (zero-based), as "foreground/background/bold".
# tmux sends only the changes, so the state is followed from the top of the capture.
sgr_before() {
    tt_capture_colour | awk -v row="$1" -v t="$2" '
    function apply(p,   n, a, k) {
        n = split(p, a, ";"); if (p == "") { n = 1; a[1] = 0 }
        for (k = 1; k <= n; k++) {
            c = a[k] + 0
            if (c == 0) { fg = "d"; bg = "d"; bold = 0 }
            else if (c == 1) bold = 1
            else if (c == 22) bold = 0
            else if ((c >= 30 && c <= 37) || (c >= 90 && c <= 97)) fg = c
            else if (c == 39) fg = "d"
            else if ((c >= 40 && c <= 47) || (c >= 100 && c <= 107)) bg = c
            else if (c == 49) bg = "d"
            else if (c == 38 || c == 48) { if (a[k + 1] == 5) { v = a[k + 2]; k += 2 } else { v = a[k + 2] "," a[k + 3] "," a[k + 4]; k += 4 }
                                           if (c == 38) fg = "x" v; else bg = "x" v }
        }
    }
    BEGIN { fg = "d"; bg = "d"; bold = 0 }
    {
        line = $0; target = (NR == row + 1) ? index(line, t) : 0
        if (NR == row + 1 && target == 0) { print "none"; exit }
        pos = 1
        while (match(substr(line, pos), /\033\[[0-9;]*m/)) {
            at = pos + RSTART - 1
            if (target && at >= target) break
            apply(substr(line, at + 2, RLENGTH - 3))
            pos = at + RLENGTH
        }
        if (NR == row + 1) { print fg "/" bg "/" bold; exit }
    }'
}
expect_row() {  # ROW COLUMN TEXT: the plain text at that place (tmux cuts trailing blanks)
    local line
    line="$(tt_row "$1")$(printf '%132s' '')"
    [ "${line:$2:${#3}}" = "$3" ] || tt_fail "row $1 column $2: expected '$3', got '${line:$2:${#3}}'"
}

tt_start -x 80 -y 25 -C "$dir" -- "$kov" book.dat
tt_wait_for "book.dat has 240 entries" || tt_fail "no list"
expect_row 0 0 "book.dat has 240 entries "
expect_row 1 1 "Name000 F "
expect_row 20 1 "Name019 F "
expect_row 1 41 "Name020 F "
expect_row 20 41 "Name039 F "
expect_row 23 1 "KOV 5.0        Use cursor arrows to move around screen list."
expect_row 24 1 " Press Enter to display highlighted name in full.          Press F1 for help."
tt_capture | grep -qF "*** End of list ***" && tt_fail "end line on the first page"
[ "$(tt_cursor | cut -d' ' -f3)" = 0 ] || tt_fail "cursor visible on the list: $(tt_cursor)"

lit=$(sgr_before 1 "Name000")
plain=$(sgr_before 2 "Name001")
[ "$lit" != "$plain" ] || tt_fail "the first name is not highlighted"

# Down moves the highlight one row; Right to the same row of the right column.
tt_keys Down
for _ in $(seq 50); do [ "$(sgr_before 2 Name001)" = "$lit" ] && break; sleep 0.05; done
[ "$(sgr_before 2 Name001)" = "$lit" ] || tt_fail "Down did not highlight the second name"
[ "$(sgr_before 1 Name000)" = "$plain" ] || tt_fail "Down left the first name highlighted"
tt_keys Right
for _ in $(seq 50); do [ "$(sgr_before 2 Name021)" = "$lit" ] && break; sleep 0.05; done
[ "$(sgr_before 2 Name021)" = "$lit" ] || tt_fail "Right did not highlight Name021"
[ "$(sgr_before 2 Name001)" = "$plain" ] || tt_fail "Right left Name001 highlighted"

# Five pages on; the sixth is the last, with its end line.
for page in 1 2 3 4 5; do
    tt_keys NPage
    first=$(printf 'Name%03d F ' $((page * 40)))
    tt_wait_for "$first" || tt_fail "no page $page"
    expect_row 1 1 "$first"
    expect_row 20 41 "$(printf 'Name%03d F ' $((page * 40 + 39)))"
    [ "$(sgr_before 1 "${first% F }")" = "$lit" ] || tt_fail "page $page: first name not highlighted"
done
tt_wait_for "*** End of list ***" || tt_fail "no end line on the last page"
expect_row 21 30 "*** End of list ***"
expect_row 0 0 "book.dat has 240 entries "

# PgDn on the last page: back to the first page.
tt_keys NPage
tt_wait_for "Name000 F " || tt_fail "PgDn on the last page did not start again"
tt_wait_gone "*** End of list ***" || tt_fail "end line left on the first page"
[ "$(sgr_before 1 Name000)" = "$lit" ] || tt_fail "first page again: first name not highlighted"

# Home from the third page.
tt_keys NPage NPage
tt_wait_for "Name080 F " || tt_fail "no third page"
tt_keys Home
tt_wait_for "Name000 F " || tt_fail "Home did not go back"

tt_keys Escape
status=$(tt_wait_exit) || tt_fail "kov did not end"
[ "$status" = 0 ] || tt_fail "exit status $status"
cmp -s "$dir/original.dat" "$dir/book.dat" || tt_fail "the data file changed"

# A 43-line terminal holds 38 names a column.
tt_start -x 80 -y 43 -C "$dir" -- "$kov" book.dat
tt_wait_for "book.dat has 240 entries" || tt_fail "no list on 43 lines"
expect_row 38 1 "Name037 F "
expect_row 1 41 "Name038 F "
tt_row 40 | grep -qF "═══" || tt_fail "no separator on row 40"
tt_keys Escape
status=$(tt_wait_exit) || tt_fail "kov did not end on 43 lines"
echo "PASS"
