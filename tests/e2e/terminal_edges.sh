#!/usr/bin/env bash
# The terminal around kov's screens: the file-name prompt below the shell's lines, the
# terminal's own colours after the program, the enlarge notice and the keys under it,
# windows larger than the PC screen, Esc and a key in one read, typed letters outside
# code page 437 and bytes that are not UTF-8, NO_COLOR set but empty.
# Usage: bash terminal_edges.sh <kov> <kovset>
set -u
kov=$1
kovset=$2
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

work=$(mktemp -d "${TMPDIR:-/tmp}/kov-edges.XXXXXX")
trap 'tt_cleanup; rm -rf "$work"' EXIT

header2='  2  48  96  31   4  14@'
smith='Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @'
brown='Ms. A. @Brown @3 Mill Lane @Oldbury @ @ @09 876 543 @Dear Anne @OB4 5CD @'
two_names="$header2$brown$smith"

# ---- The file-name prompt comes below what the shell shows, the screen not cleared.
tt_start -x 80 -y 25 -C "$work" -- bash -c 'echo "first shell line"; echo "second shell line"; exec "$0"' "$kov"
tt_wait_for "Enter name of file wanted" || tt_fail "no prompt for the file name"
[ "$(tt_row 0)" = "first shell line" ] || tt_fail "the shell's lines were cleared before the prompt"
[ "$(tt_row 2)" = "Enter name of file wanted ..." ] || tt_fail "the prompt is not on the line below the shell's"
tt_type "new.dat"
tt_keys BSpace BSpace BSpace
tt_type "bok"
tt_wait_for "wanted ... new.bok" || tt_fail "typing and Backspace at the prompt: $(tt_row 2)"
tt_keys Enter
tt_wait_for "No names on file  new.bok" || tt_fail "the typed name did not open the book"
tt_capture | grep -q "first shell line" && tt_fail "the full screen did not start when the book opened"
tt_keys Escape
tt_wait_exit >/dev/null || tt_fail "kov did not end"

# ---- SIGTERM at the prompt: the terminal's modes come back, and the shell's next line
# starts on a line of its own.
tt_start -x 80 -y 25 -C "$work" -- bash -c '"$0"; echo "after: $(stty -a | grep -o -- "-\?icanon")"' "$kov"
tt_wait_for "Enter name of file wanted" || tt_fail "no prompt for the file name"
tt_type "ab"
tt_wait_for "wanted ... ab" || tt_fail "no echo at the prompt"
wrapper=$(tt_tmux display-message -p -t "$TT_SESSION" '#{pane_pid}')
shell=$(pgrep -P "$wrapper" | head -n 1)
kov_pid=$(pgrep -P "$shell" | head -n 1)
[ -n "$kov_pid" ] || tt_fail "kov is not running"
kill -TERM "$kov_pid"
tt_wait_for "after:" || tt_fail "kov did not end on SIGTERM at the prompt"
[ "$(tt_row 0)" = "Enter name of file wanted ... ab" ] || tt_fail "the prompt's line was not ended"
[ "$(tt_row 1)" = "after: icanon" ] || tt_fail "the terminal's modes were not given back: $(tt_row 1)"

# ---- After the program the terminal has its own colours: the rows below the last line
# are cleared in them, the attributes reset.
printf '%s' "$two_names" >"$work/book.dat"
tt_start -x 80 -y 25 -C "$work" -- "$kov" book.dat
tt_wait_for "Smith Mr. J." || tt_fail "no list"
tt_keys DC Escape
tt_wait_exit >/dev/null || tt_fail "kov did not end on Esc"
tt_capture | grep -q "names on file  book.dat" || tt_fail "the summary is not left on the screen"
colour=$(tt_capture_colour)
summary_row=$(grep -n "name(s) deleted" <<<"$colour" | cut -d: -f1)
[ -n "$summary_row" ] || tt_fail "no summary"
# The summary rows keep the program's colours; every row after them has none.
tail -n +$((summary_row + 1)) <<<"$colour" | grep -q $'\e\\[[0-9;]*[34][0-7]m' &&
    tt_fail "rows after the program's last line keep its colours: $(tail -n +$((summary_row + 1)) <<<"$colour" | cat -v | head -3)"
sed -n "${summary_row}p" <<<"$colour" | grep -q $'\e\\[' || tt_fail "the summary lost its colours"

# ---- Fewer than 80 columns: the notice names 80x25 and keys are dropped under it.
for width in 70 79; do
    printf '%s' "$two_names" >"$work/book.dat"
    tt_start -x "$width" -y 25 -C "$work" -- "$kov" book.dat
    tt_wait_for "Please enlarge the terminal to 80x25" || tt_fail "no notice naming 80x25 at ${width}x25"
    tt_keys DC DC Enter
    sleep 0.3
    tt_resize 80 25
    tt_wait_for "book.dat has 2 entries" || tt_fail "no list after enlarging from ${width}x25"
    tt_capture | grep -q "Brown Ms. A." || tt_fail "a Del under the notice deleted an entry"
    tt_capture | grep -q "Smith Mr. J." || tt_fail "a Del under the notice deleted an entry"
    tt_capture | grep -q "Address" && tt_fail "an Enter under the notice opened the entry"
    # Esc under the notice still saves and ends: the way out of a terminal too small.
    tt_keys DC
    tt_wait_for "book.dat has 1 entries" || tt_fail "Del did not delete once the list was shown"
    tt_resize "$width" 25
    tt_wait_for "Please enlarge the terminal to 80x25" || tt_fail "no notice after shrinking to ${width}x25"
    tt_keys Escape
    tt_wait_exit >/dev/null || tt_fail "Esc under the notice did not end the program"
    [ "$(cat "$work/book.dat")" = "  1  48  96  31   4  14@$smith" ] || tt_fail "Esc under the notice did not save"
done

# ---- Started at 40 columns, the screen stays 80 wide after the terminal is enlarged.
tt_start -x 40 -y 10 -C "$work" -- "$kov" book.dat
tt_wait_for "enlarge the terminal to 80x25" || tt_fail "no notice at 40x10"
tt_resize 80 25
tt_wait_for "Press F1 for help." || tt_fail "no full footer after enlarging from 40x10"
tt_keys Escape
tt_wait_exit >/dev/null || tt_fail "kov did not end"

# ---- A window larger than 132x67 shows the 132-column layout in its top-left part.
tt_start -x 200 -y 60 -C "$work" -- "$kov" book.dat
tt_wait_for "Press F1 for help." || tt_fail "no list at 200x60"
footer=$(tt_row 59)
[ "$footer" = "$(printf '%27s' '') Press Enter to display highlighted name in full.          Press F1 for help." ] ||
    tt_fail "the footer is not the 132-column one on the last row: '$footer'"
[ "$(tt_row 56 | sed 's/^ *//')" = "*** End of list ***" ] || tt_fail "no end-of-list line"
[ "$(tt_row 56 | sed 's/\*.*//' | wc -c)" = 57 ] || tt_fail "the end-of-list line is not centred in 132 columns"
tt_keys Escape
tt_wait_exit >/dev/null || tt_fail "kov did not end at 200x60"
# More than 67 lines: the last of the 67 rows holds the footer, the rows below stay empty.
tt_start -x 140 -y 80 -C "$work" -- "$kov" book.dat
tt_wait_for "Press F1 for help." || tt_fail "no list at 140x80"
[ "$(tt_row 66 | sed 's/^ *//')" = "Press Enter to display highlighted name in full.          Press F1 for help." ] ||
    tt_fail "the footer is not on row 66 at 140x80: '$(tt_row 66)'"
[ -z "$(tt_capture | sed -n '68,80p' | tr -d ' ')" ] || tt_fail "rows below the 67th are not empty"
tt_keys Escape
tt_wait_exit >/dev/null || tt_fail "kov did not end at 140x80"

# ---- Esc and d in one read (a slow link): Esc, which saves and ends; nothing is deleted.
printf '%s' "$two_names" >"$work/book.dat"
tt_start -x 80 -y 25 -C "$work" -- "$kov" book.dat
tt_wait_for "Smith Mr. J." || tt_fail "no list"
tt_keys DC
tt_wait_for "book.dat has 1 entries" || tt_fail "Del did not delete"
tt_keys M-d
tt_wait_exit >/dev/null || tt_fail "Esc and d in one read did not end the program"
[ "$(cat "$work/book.dat")" = "  1  48  96  31   4  14@$smith" ] || tt_fail "Esc and d in one read deleted or did not save"

# ---- Typed letters outside code page 437, and bytes that are not UTF-8, in the form.
rm -f "$work/new.dat"
tt_start -x 80 -y 25 -C "$work" -- "$kov" new.dat
tt_wait_for "No names on file" || tt_fail "no empty-book screen"
tt_keys IC
tt_wait_for "Enter last name" || tt_fail "no entry form"
tt_type "Łoś"                       # Ł and ś are not in code page 437: L and s
tt_keys Enter
tt_keys -H 49 6e 76 ff fe 58 59 5a  # Inv, two invalid bytes, XYZ in one read
tt_keys Enter Enter Enter Enter Enter Enter Enter Enter
tt_wait_for "Press Ins to add another" || tt_fail "the form did not take the nine fields"
tt_keys Escape
tt_wait_for "new.dat has 1 entries" || tt_fail "no list after adding"
tt_keys Escape
tt_wait_exit >/dev/null || tt_fail "kov did not end"
[ "$(cat "$work/new.dat")" = "  1  48  96  31   4  14@InvXYZ @Los @ @ @ @ @ @ @ @" ] ||
    tt_fail "typed letters stored as: $(cat -v "$work/new.dat")"

# ---- NO_COLOR set but empty: colours as usual.
tt_start -x 80 -y 25 -C "$work" -e NO_COLOR= -- "$kov" book.dat
tt_wait_for "Smith Mr. J." || tt_fail "no list with NO_COLOR empty"
tt_capture_colour | grep -q $'\e\\[[0-9;]*4[0-7]m' || tt_fail "no colours although NO_COLOR is empty"
tt_keys Escape
tt_wait_exit >/dev/null || tt_fail "kov did not end"

# ---- kovset reads the colours as "%d" does: numbers on one line answer the next questions.
printf '%s' "$two_names" >"$work/book.dat"
tt_start -x 80 -y 25 -C "$work" -- "$kovset" book.dat
tt_wait_for "Press F1 to modify display attributes" || tt_fail "no kovset question"
tt_keys F1
tt_wait_for "This is the colour for the name list" || tt_fail "no colour question"
tt_type "9 113 15"
tt_keys Enter
tt_wait_for "This is the colour for the menu at bottom of screen" || tt_fail "the line did not answer three questions"
tt_type "112 0"
tt_keys Enter
tt_wait_exit >/dev/null || tt_fail "kovset did not end"
[ "$(head -c 24 "$work/book.dat")" = "  2 112 113   0   9  15@" ] || tt_fail "colours written: $(head -c 24 "$work/book.dat")"

echo "PASS"
