#!/usr/bin/env bash
# Attributes and glyphs as a real terminal shows them: kovset's chart of all 256 attributes
# on a 16-colour terminal, an 8-colour one and with NO_COLOR (monochrome), every cell of
# every number checked for its colours and attributes; box characters and the prompt
# below the last screen when the program ends.
# Usage: bash colours.sh <kov> <kovset>
set -u
kov=$1
kovset=$2
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

work=$(mktemp -d "${TMPDIR:-/tmp}/kov-colours.XXXXXX")
trap 'tt_cleanup; rm -rf "$work"' EXIT

# Reads a colour capture and prints, for each cell of the chart's 16 x 64 cells whose look
# is not what attribute v = 16 x (column / 4) + row must show, "v column: what was seen".
# The capture carries its colours from one line to the next.
# mode: 16, 8 or mono.
check_chart() {
    LC_ALL=C awk -v mode="$1" '
        BEGIN {
            split("0 4 2 6 1 5 3 7", a, " ")
            for (i = 0; i < 16; i++) ansi[i] = a[i % 8 + 1] + (i >= 8 ? 8 : 0)
            fg = -1; bg = -1; bold = 0; ul = 0; rev = 0; blink = 0
        }
        function reset() { fg = -1; bg = -1; bold = 0; ul = 0; rev = 0; blink = 0 }
        function sgr(list,    n, i, c, codes) {
            n = split(list, codes, ";")
            if (n == 0) reset()
            for (i = 1; i <= n; i++) {
                c = codes[i] + 0
                if (c == 0) reset()
                else if (c == 1) bold = 1
                else if (c == 4) ul = 1
                else if (c == 5) blink = 1
                else if (c == 7) rev = 1
                else if (c == 22) bold = 0
                else if (c == 24) ul = 0
                else if (c == 25) blink = 0
                else if (c == 27) rev = 0
                else if (c >= 30 && c <= 37) fg = c - 30
                else if (c >= 90 && c <= 97) fg = c - 82
                else if (c == 39) fg = -1
                else if (c >= 40 && c <= 47) bg = c - 40
                else if (c >= 100 && c <= 107) bg = c - 92
                else if (c == 49) bg = -1
            }
        }
        function expected(v,    f, b, f3, b3) {
            f = v % 16; b = int(v / 16)
            if (mode == 16) return ansi[f] " " ansi[b] " 0 0 0"
            if (mode == 8) return ansi[f % 8] " " ansi[b % 8] " " (f >= 8) " 0 0"
            f3 = f % 8; b3 = b % 8
            if (f3 == 0 && b3 == 0) return "invisible"
            return "-1 -1 " (f >= 8) " " (f3 == 1 && b3 == 0) " " (f3 == 0 && b3 == 7)
        }
        NR <= 16 {
            row = NR - 1; line = $0; col = 0
            while (length(line) > 0 || col < 64) {
                # The capture cuts a line after its last cell that is not a plain blank;
                # the colours go on from that cell to the next line.
                if (length(line) == 0) { line = " "; plain = 1 } else plain = 0
                if (substr(line, 1, 2) == "\033[" && match(line, /^\033\[[0-9;]*m/)) {
                    sgr(substr(line, 3, RLENGTH - 3)); line = substr(line, RLENGTH + 1); continue
                }
                if (substr(line, 1, 1) == "\033") { line = substr(line, 3); continue }
                ch = substr(line, 1, 1); line = substr(line, 2)
                if (col++ >= 64) continue  # beyond the chart: only its colours carry on
                v = 16 * int((col - 1) / 4) + row
                want = expected(v)
                text = sprintf("%3d ", v)
                at = (col - 1) % 4 + 1
                seen = plain ? "-1 -1 0 0 0" : fg " " bg " " bold " " ul " " rev
                if (want == "invisible") { if (ch != " ") print v, col ": shows \"" ch "\"" }
                else if (seen != want || ch != substr(text, at, 1) || (blink && !plain))
                    print v, col ": \"" ch "\" " seen " blink " blink ", wanted " want
            }
        }'
}

printf '  0  48  96  31   4  14@' >"$work/chart.dat"
show_chart() {  # show_chart TERM [tt_start options...]: kovset's chart; leaves it on screen
    local term=$1
    shift
    cp "$work/chart.dat" "$work/book.dat"
    tt_start -x 80 -y 25 -C "$work" -e TERM="$term" "$@" -- "$kovset" book.dat
    tt_wait_for "Press F1 to modify display attributes" || tt_fail "kovset asks nothing on $term"
    tt_keys F1
    tt_wait_for "This is the colour for the name list" || tt_fail "no chart on $term"
}

for setting in "xterm-256color 16" "xterm 8" "xterm-256color mono NO_COLOR=1" "xterm mono NO_COLOR=1"; do
    read -r term mode extra <<<"$setting"
    show_chart "$term" ${extra:+-e "$extra"}
    wrong=$(tt_tmux capture-pane -p -e -N -t "$TT_SESSION" | check_chart "$mode")
    [ -z "$wrong" ] || tt_fail "attributes on $term ($mode): $(head -5 <<<"$wrong")"
    # The cursor waits visibly after the prompt for the number.
    [ "$(tt_cursor)" = "34 22 1" ] || tt_fail "cursor at $(tt_cursor) while waiting for the number on $term"
done

# Code page glyphs in a UTF-8 locale: the entry form's marker (16) and the list's double
# line (205); the program's last screen stays and the prompt comes on the row below it.
tt_start -x 80 -y 25 -C "$work" -- "$kov" glyphs.dat
tt_wait_for "No names on file  glyphs.dat" || tt_fail "no empty-book screen"
tt_keys IC
tt_wait_for "Enter last name" || tt_fail "no entry form"
tt_capture | grep -qF "Last name:                         ► >" || tt_fail "no triangle before the field"
tt_type "Smith"
tt_keys Enter
for _ in 1 2 3 4 5 6 7 8; do tt_keys Enter; done
tt_wait_for "Press Ins to add another or Esc to end" || tt_fail "no question after the entry"
tt_keys Escape
tt_wait_for "═══════" || tt_fail "no double line on the list screen"
tt_keys Escape
tt_wait_exit >/dev/null || tt_fail "kov did not end"
screen=$(tt_capture)
summary_row=$(grep -n "names on file  glyphs.dat" <<<"$screen" | cut -d: -f1)
[ -n "$summary_row" ] || tt_fail "the summary vanished"
[ "$(sed -n "$((summary_row + 2))p" <<<"$screen")" = "$TT_PROMPT_SHOWN" ] ||
    tt_fail "the prompt is not on the row below the summary"
echo "colours: ok"
