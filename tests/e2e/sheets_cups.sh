#!/usr/bin/env bash
# Label sheets through a real CUPS: a private cupsd with an A4 and a Letter queue of
# cups-filters' generic PDF printer, whose output is the job's pages after CUPS' own
# pdftopdf. For every built-in sheet, one and a half sheets of labels from a book: every
# word of each label lies inside that label's own box with at least 1.5 mm to each edge, in
# reading order, on exactly two pages; a run from a start label puts its first label there;
# the one line too long for a box is set smaller inside it or reported as cut; the outline
# page draws every box within 0.2 mm of the table. Skips (77) without CUPS, poppler or the
# PDF helper. KEEP=1 leaves the temporary directory.
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
. "$(dirname "$0")/lib/cupsd.sh"
cupsd_require pdftocairo
cupsd_sheet_test sheets tt_cleanup
cupsd_queue A4 A4 "$cupsd_generic_pdf_ppd" || fail "lpadmin A4"
cupsd_queue Letter Letter "$cupsd_generic_pdf_ppd" || fail "lpadmin Letter"

# book N: N entries whose label lines each hold the entry's number ("F7 L7", "7 Street",
# "Town7", "Shire7", "P7"); the first has an address line of 37 characters after its number.
book() {
    printf '%3d %3d %3d %3d %3d %3d@' "$1" 48 96 31 4 14
    for i in $(seq 1 "$1"); do
        street="$i Street"
        [ "$i" = 1 ] && street="1abcdefghijklmnopqrstuvwxyzabcdefghij"
        printf 'F%s @L%s @%s @Town%s @Shire%s @ @555 @Dear F @P%s @' "$i" "$i" "$street" "$i" "$i" "$i"
    done
}

# check_boxes PDF COLUMNS ROWS W H LEFT TOP DX DY FIRST_SLOT: every word with a number n
# lies in the box of label n (label 1 in slot FIRST_SLOT, counted from 0, of sheet 1),
# 1.5 mm from each edge. The page's words are read in the order pdftotext gives them.
check_boxes() {
    pdftotext -bbox "$1" - | awk -v cols="$2" -v rows="$3" -v w="$4" -v h="$5" -v left="$6" -v top="$7" \
        -v dx="$8" -v dy="$9" -v first="${10}" '
        function fail(why) { print why; bad = 1; exit 1 }
        function attr(name,   v) { match($0, name "=\"[^\"]*\""); return substr($0, RSTART + length(name) + 2, RLENGTH - length(name) - 3) + 0 }
        /<page / { page++ }
        /<word / {
            word = $0; sub(/.*">/, "", word); sub(/<\/word>.*/, "", word)
            if (!match(word, /[0-9]+/)) next
            n = substr(word, RSTART, RLENGTH) + 0
            slot = first + n - 1; per = cols * rows
            want_page = int(slot / per) + 1; k = slot % per
            bx = left + (k % cols) * dx; by = top + int(k / cols) * dy
            x0 = attr("xMin") * 25.4 / 72; x1 = attr("xMax") * 25.4 / 72
            y0 = attr("yMin") * 25.4 / 72; y1 = attr("yMax") * 25.4 / 72
            if (page != want_page) fail("\"" word "\" of label " n " is on page " page ", not " want_page)
            if (x0 < bx + 1.5 || x1 > bx + w - 1.5 || y0 < by + 1.5 || y1 > by + h - 1.5)
                fail(sprintf("\"%s\" of label %d at %.2f-%.2f x %.2f-%.2f mm is not 1.5 mm inside its box %.2f-%.2f x %.2f-%.2f",
                             word, n, x0, x1, y0, y1, bx, bx + w, by, by + h))
            words++
            seen[n] = 1
        }
        END {
            if (bad) exit 1
            if (words == 0) { print "no words"; exit 1 }
            for (n in seen) count++
            print count
        }'
}

# check_outline PDF COLUMNS ROWS W H LEFT TOP DX DY: the page draws exactly the boxes of
# the table, each corner within 0.2 mm.
check_outline() {
    pdftocairo -svg -origpagesizes "$1" - | awk -v cols="$2" -v rows="$3" -v w="$4" -v h="$5" -v left="$6" -v top="$7" \
        -v dx="$8" -v dy="$9" '
        function off(a, b) { return (a > b ? a - b : b - a) > 0.2 }
        / d="M / {
            d = $0; sub(/.* d="M /, "", d); sub(/".*/, "", d)
            n = split(d, p, " ")
            # M x0 y0 L x1 y0 L x1 y1 L x0 y1 Z
            x0 = p[1] * 25.4 / 72; y0 = p[2] * 25.4 / 72; x1 = p[7] * 25.4 / 72; y1 = p[8] * 25.4 / 72
            col = int((x0 - left) / dx + 0.5); row = int((y0 - top) / dy + 0.5)
            bx = left + col * dx; by = top + row * dy
            if (col < 0 || col >= cols || row < 0 || row >= rows || off(x0, bx) || off(y0, by) || off(x1, bx + w) || off(y1, by + h)) {
                printf "a box at %.2f,%.2f-%.2f,%.2f mm is not one of the table\n", x0, y0, x1, y1; exit 1
            }
            if ((row, col) in seen) { print "box " row "," col " twice"; exit 1 }
            seen[row, col] = 1; boxes++
        }
        END { if (boxes != cols * rows) { print boxes " boxes, not " cols * rows; exit 1 } }'
}

pages() { pdfinfo "$1" | awk '/^Pages:/ { print $2 }'; }

cd "$dir" || fail "no directory"
"$kov" --sheets | sed -n '2,/^$/p' | grep -v '^$' >sheets.txt
[ "$(wc -l <sheets.txt)" = 15 ] || fail "kov --sheets does not list the 15 built-in sheets"
while read -r code paper cols _x rows w _x2 h _mm _top top _left left _pitch dx _x3 dy _rest; do
    per=$((cols * rows))
    n=$((per + (per + 1) / 2))
    queue=$paper
    book "$n" >book.dat
    "$kov" --labels "$code" -d "$queue" book.dat 2>report.txt || fail "$code: kov --labels failed: $(cat report.txt)"
    cupsd_wait_job "$queue" || fail "$code: the job was not printed"
    [ "$(pages "$pdf")" = 2 ] || fail "$code: $n labels of $per a sheet made $(pages "$pdf") pages"
    size=$(pdfinfo "$pdf" | awk '/^Page size:/ { print $3 "x" $5 }')
    [ "$size" = "$([ "$paper" = A4 ] && echo 595x842 || echo 612x792)" ] || fail "$code: the pages are $size, not $paper"
    labelled=$(check_boxes "$pdf" "$cols" "$rows" "$w" "$h" "$left" "$top" "$dx" "$dy" 0) || fail "$code: $labelled"
    [ "$labelled" = "$n" ] || fail "$code: words of $labelled labels found, not $n"
    # The first label's address line of 37 characters: set smaller inside the box, or reported.
    if ! pdftotext "$pdf" - | grep -q '1abcdefghijklmnopqrstuvwxyzabcdefghij'; then
        grep -q '^kov: label 1 on sheet 1 (F1 L1): line 2 cut to "1abc' report.txt || fail "$code: the long line is neither whole nor reported: $(cat report.txt)"
    fi
    # Labels too small for five lines say what was left out.
    if [ "$code" = 5167 ]; then
        grep -q 'lines did not fit' report.txt || fail "$code: the lines left out are not reported: $(cat report.txt)"
    fi

    # From the start label at row 2, column 2: three labels, the first one there.
    book 3 >book.dat
    "$kov" --labels "$code" --start 2,2 -d "$queue" book.dat 2>report.txt || fail "$code: --start failed: $(cat report.txt)"
    cupsd_wait_job "$queue" || fail "$code: the start-label job was not printed"
    [ "$(pages "$pdf")" = 1 ] || fail "$code: three labels made $(pages "$pdf") pages"
    labelled=$(check_boxes "$pdf" "$cols" "$rows" "$w" "$h" "$left" "$top" "$dx" "$dy" "$((cols + 1))") ||
        fail "$code --start 2,2: $labelled"

    # The outline page: the boxes of the table, and through CUPS one page.
    "$kov" --labels "$code" --outline -o outline.pdf 2>report.txt || fail "$code: --outline failed: $(cat report.txt)"
    why=$(check_outline outline.pdf "$cols" "$rows" "$w" "$h" "$left" "$top" "$dx" "$dy") || fail "$code outline: $why"
    echo "$code: $n labels on 2 pages, start label and outline in place"
done <sheets.txt

# The full-screen program: F5 to LPT1 with KOV_LPT1_SHEET on the default lp route puts the
# 21 labels of a book on L7160 (3 across, which no text layout has), and the marked-names
# run's two leading blank labels leave the first two boxes empty.
if command -v tmux >/dev/null 2>&1; then
    lpadmin -d A4
    book 21 >book.dat
    tt_start -C "$dir" -e "HOME=$HOME" -e "CUPS_SERVER=$CUPS_SERVER" -e KOV_LPT1_SHEET=L7160 -- "$kov" book.dat
    tt_wait_for "book.dat has 21 entries" || fail "no list"
    tt_keys F2
    tt_wait_for "Select desired routine" || fail "no routine menu"
    tt_keys F5
    tt_wait_for "Where do you want to send the output?" || fail "no destination menu"
    tt_keys F1
    tt_wait_for "Ensure printer 1 is on" || fail "no printer-ready prompt"
    tt_keys Enter
    tt_wait_for "Select desired pitch" || fail "no pitch question"
    tt_keys F2
    tt_wait_for "has 21 entries" || fail "list not back after the labels"
    cupsd_wait_job A4 || fail "F5 to L7160: the job was not printed"
    [ "$(pages "$pdf")" = 1 ] || fail "F5 to L7160: 21 labels made $(pages "$pdf") pages"
    labelled=$(check_boxes "$pdf" 3 7 63.99 38.10 7.48 15.49 66.04 38.10 0) || fail "F5 to L7160: $labelled"
    [ "$labelled" = 21 ] || fail "F5 to L7160: words of $labelled labels found, not 21"
    # Mark the first two names (F3 marks and moves on), F4: LPT1, one copy, two blank labels.
    tt_keys F3 F3 F4
    tt_wait_for "Where do you want to send the output?" || fail "no destination menu for the marked names"
    tt_keys F1
    tt_wait_for "How many copies" || fail "no copies question"
    tt_type "1"; tt_keys Enter
    tt_wait_for "How many leading blank labels" || fail "no blank-labels question"
    tt_type "2"; tt_keys Enter
    tt_wait_for "How many spaces?" || fail "no leading-spaces question"
    tt_type "21"; tt_keys Enter
    tt_wait_for "Ensure printer 1 is on" || fail "no printer-ready prompt for the marked names"
    tt_keys Enter
    cupsd_wait_job A4 || fail "the marked names were not printed"
    labelled=$(check_boxes "$pdf" 3 7 63.99 38.10 7.48 15.49 66.04 38.10 2) || fail "marked names: $labelled"
    [ "$labelled" = 2 ] || fail "marked names: words of $labelled labels found, not 2"
    tt_keys Escape
    tt_wait_exit >/dev/null || fail "kov did not end"
    tt_cleanup
    echo "F5 and the marked names on L7160 from the full screen: in place"

    # The preview: Esc sends nothing to the queue, Enter sends the sheet it showed.
    jobs_before=$(lpstat -W all -o 2>/dev/null | wc -l)
    tt_start -C "$dir" -e "HOME=$HOME" -e "CUPS_SERVER=$CUPS_SERVER" -- "$kov" --labels L7163 --preview -d A4 book.dat
    tt_wait_for "L7163  sheet 1 of 2" || fail "no preview"
    tt_keys Escape
    tt_wait_exit >/dev/null || fail "Esc did not end the preview"
    sleep 1
    [ "$(lpstat -W all -o 2>/dev/null | wc -l)" = "$jobs_before" ] || fail "Esc in the preview printed"
    tt_start -C "$dir" -e "HOME=$HOME" -e "CUPS_SERVER=$CUPS_SERVER" -- "$kov" --labels L7163 --preview -d A4 book.dat
    tt_wait_for "L7163  sheet 1 of 2" || fail "no preview the second time"
    tt_keys Enter
    [ "$(tt_wait_exit)" = 0 ] || fail "Enter in the preview: the run failed"
    cupsd_wait_job A4 || fail "Enter in the preview printed nothing"
    [ "$(pages "$pdf")" = 2 ] || fail "the previewed run made $(pages "$pdf") pages"
    labelled=$(check_boxes "$pdf" 2 7 99.10 38.10 3.35 15.17 103.01 38.10 0) || fail "the previewed run: $labelled"
    [ "$labelled" = 21 ] || fail "the previewed run: words of $labelled labels found, not 21"
    tt_cleanup
    echo "the preview: Esc prints nothing, Enter prints the sheets"
fi

"$kov" --labels L7160 --outline -d A4 2>report.txt || fail "the outline to lp failed: $(cat report.txt)"
cupsd_wait_job A4 || fail "the outline job was not printed"
[ "$(pages "$pdf")" = 1 ] || fail "the outline page made $(pages "$pdf") pages"
echo "PASS"
