#!/usr/bin/env bash
# kovset in a real terminal on a book kov wrote: new colours picked from the chart go into
# the data file's header, the entries stay byte for byte, and kov then draws its screen in
# those colours.
kov=$1 kovset=$2
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

dir=$(mktemp -d)
trap 'tt_cleanup; rm -rf "$dir"' EXIT
# kov writes the book: two names added through the entry form.
tt_start -C "$dir" -- "$kov" book.dat
tt_wait_for "No names on file  book.dat" || tt_fail "no empty-book screen"
add_entry() {
    tt_keys IC
    tt_wait_for "Enter last name" || tt_fail "no entry form"
    tt_type "$1"; tt_keys Enter
    tt_wait_for "Enter title and first name (or initials)" || tt_fail "last name not taken"
    tt_type "$2"; tt_keys Enter
    for prompt in "Enter line 1 of address" "Enter line 2 of address" "Enter line 3 of address" \
        "Enter line 4 of address" "Enter postal code" "Enter telephone number" "Enter greeting for letter"; do
        tt_wait_for "$prompt" || tt_fail "no prompt: $prompt"
        tt_keys Enter
    done
    tt_wait_for "Press Ins to add another or Esc to end" || tt_fail "no question after the entry"
}
add_entry Smith John
add_entry Jones Ann
tt_keys Escape
tt_wait_for "book.dat has 2 entries" || tt_fail "no list after adding"
tt_keys Escape
status=$(tt_wait_exit) || tt_fail "kov did not end"
[ "$status" = 0 ] || tt_fail "kov ended with status $status"
written=$(cat "$dir/book.dat")
[ "${written:0:24}" = "  2  48  96  31   4  14@" ] || tt_fail "kov wrote: $written"
entries=${written:24}

# The colours kov's pane shows just before TEXT (on the first row holding it), as
# "foreground background" SGR numbers (39 and 49 for the terminal's defaults). tmux sends
# only the changes, so the state is followed from the top of the capture.
colours_before() {
    tt_capture_colour | awk -v text="$1" '
        BEGIN { fg = 39; bg = 49 }
        {
            at = index($0, text)
            line = at ? substr($0, 1, at - 1) : $0
            while (match(line, /\033\[[0-9;]*m/)) {
                n = split(substr(line, RSTART + 2, RLENGTH - 3), codes, ";")
                if (n == 0) { n = 1; codes[1] = 0 }
                for (i = 1; i <= n; i++) {
                    c = codes[i] + 0
                    if (c == 0) { fg = 39; bg = 49 }
                    else if ((c >= 30 && c <= 39) || (c >= 90 && c <= 97)) fg = c
                    else if ((c >= 40 && c <= 49) || (c >= 100 && c <= 107)) bg = c
                }
                line = substr(line, RSTART + RLENGTH)
            }
            if (at) { print fg, bg; exit }
        }'
}

# kovset: F1, then the colours in the order asked: list, highlight, entry, menu, message.
tt_start -C "$dir" -- "$kovset" book.dat
tt_wait_for "Press F1 to modify display attributes" || tt_fail "no question"
tt_keys F1
answer() {
    tt_wait_for "$1" || tt_fail "not asked: $1"
    tt_wait_for "Enter new number for this" || tt_fail "no prompt for: $1"
    tt_type "$2"
    tt_keys Enter
    tt_wait_gone "$1" || [ "$3" = last ] || tt_fail "still asking: $1"
}
answer "This is the colour for the name list" 30
answer "This is the colour for highlighted name" 79
answer "This is the colour for displaying name and address" 10
answer "This is the colour for the menu at bottom of screen" 112
answer "This is the current instruction message display" 47 last
status=$(tt_wait_exit) || tt_fail "kovset did not end"
[ "$status" = 0 ] || tt_fail "kovset ended with status $status"
tt_row 1 | grep -qxF " File book.dat modified" || tt_fail "no closing line"
tt_row 2 | grep -q "^ Type  kov book.dat  to see new display style" || tt_fail "no second closing line"
want="  2 112  79  47  30  10@$entries"
[ "$(cat "$dir/book.dat")" = "$want" ] || tt_fail "file is: $(cat "$dir/book.dat")"

# kov: the highlighted (first) name in 79 (bright white on red), the other in 30 (yellow on blue),
# the menu in 112 (black on light grey), the message in 47 (bright white on green).
tt_start -C "$dir" -- "$kov" book.dat
tt_wait_for "Smith" || tt_fail "kov shows no list"
tt_wait_for "*** End of list ***" || tt_fail "no end-of-list message"
check() {
    local got
    got=$(colours_before "$1")
    [ "$got" = "$2" ] || tt_fail "\"$1\" shown in colours $got, not $2"
}
check "Jones Ann" "97 41"
check "Smith John" "93 44"
check "*** End of list ***" "97 42"
check "KOV 5.0" "30 47"
tt_keys Escape
status=$(tt_wait_exit) || tt_fail "kov did not end"
[ "$status" = 0 ] || tt_fail "kov ended with status $status"
[ "$(cat "$dir/book.dat")" = "$want" ] || tt_fail "kov changed the file"

# A book that kov refuses (a NUL byte in a field) kovset refuses too, leaving it untouched:
# no rewrite, no book.dat~.
printf '  1  48  96  31   4  14@Mr. J. @Sm\0th @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @' >"$dir/nul.dat"
cp -p "$dir/nul.dat" "$dir/nul.before"
"$kov" --export csv "$dir/nul.dat" >/dev/null 2>&1 && tt_fail "kov takes the book with a NUL byte"
tt_start -C "$dir" -- "$kovset" nul.dat
tt_wait_for "It has been left unchanged." || tt_fail "kovset did not refuse the book with a NUL byte"
tt_capture | tr -s ' \n' '  ' | grep -q "nul.dat is damaged - entry 1, field 2 (last name) holds a zero byte." ||
    tt_fail "kovset does not say what kov says of the book"
tt_wait_exit >/dev/null || tt_fail "kovset did not end"
cmp -s "$dir/nul.dat" "$dir/nul.before" || tt_fail "kovset changed the book with a NUL byte"
[ "$(stat -c %Y "$dir/nul.dat")" = "$(stat -c %Y "$dir/nul.before")" ] || tt_fail "kovset rewrote the book"
[ -e "$dir/nul.dat~" ] && tt_fail "kovset made nul.dat~"
echo "PASS"
