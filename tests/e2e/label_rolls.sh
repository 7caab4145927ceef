#!/usr/bin/env bash
# Roll labels of label printers through a real CUPS: Brother DK-1201 (29 x 90 mm, one label a
# page) to a generic PDF queue whose page is the roll's (its own 29x90mm page size) and, when
# printer-driver-ptouch is installed, to a Brother QL-570 queue of Debian's driver. A
# five-line address runs along the label's 90 mm, each line whole and turned, every word
# 1.5 mm inside the page, at the template's size even when the queue's default is Letter.
# With the scheduler stopped, a run to a queue says "the print service is not running".
# Skips (77) without CUPS, poppler or the PDF helper. KEEP=1 leaves the temporary directory.
kov=$1
. "$(dirname "$0")/lib/cupsd.sh"
cupsd_require
cupsd_sheet_test rolls
# The generic PDF printer with the roll's page added; the queue's default stays Letter, so
# the page comes from what the job asks for.
sed -e 's|^\*DefaultPageSize: Letter|&\n*PageSize 29x90mm/29 x 90 mm: ""|' \
    -e 's|^\*DefaultPageRegion: Letter|&\n*PageRegion 29x90mm/29 x 90 mm: ""|' \
    -e 's|^\*DefaultImageableArea: Letter|&\n*ImageableArea 29x90mm/29 x 90 mm: "0 0 82 255"|' \
    -e 's|^\*DefaultPaperDimension: Letter|&\n*PaperDimension 29x90mm/29 x 90 mm: "82 255"|' \
    "$cupsd_generic_pdf_ppd" >"$dir/roll.ppd"
cupsd_queue Roll Letter "$dir/roll.ppd" || fail "lpadmin Roll"

cd "$dir" || fail "no directory"
printf '%s\r\n' "First Name,Last Name,Home Street,Home City,Home State,Home Postal Code,Home Country" \
    "Anne-Marie,Brown,Flat 3 27 Westbourne Grove,London,Notting Hill,W2 4UA,United Kingdom" \
    "Jo,Bloggs,1 Mill Lane,Oldbury,,OB4 5CD," >people.csv

"$kov" --labels DK-1201 -d Roll people.csv 2>report.txt || fail "kov --labels DK-1201 failed: $(cat report.txt)"
[ "$(cat report.txt)" = "kov: 2 labels on 2 sheets; sent to lp" ] || fail "the report says: $(cat report.txt)"
cupsd_wait_job Roll || fail "the DK-1201 job was not printed"
[ "$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')" = 2 ] || fail "two labels are not two pages"
size=$(pdfinfo "$pdf" | awk '/^Page size:/ { print $3 "x" $5 }')
[ "$size" = 82x255 ] || fail "the pages are $size points, not the roll's 82x255"
# The lines whole, in their order.
want="Anne-Marie Brown
Flat 3 27 Westbourne Grove
London
Notting Hill
United Kingdom W2 4UA"
[ "$(pdftotext -f 1 -l 1 "$pdf" - | sed '/^$/d;/^\f/d')" = "$want" ] || fail "the lines of label 1: $(pdftotext -f 1 -l 1 "$pdf" -)"
# Every word turned (taller than wide) and 1.5 mm inside the page; the lines stand side by
# side from the left edge (the first line leftmost) and run up from the bottom.
why=$(pdftotext -f 1 -l 1 -bbox "$pdf" - | awk '
    function attr(name,   v) { match($0, name "=\"[^\"]*\""); return substr($0, RSTART + length(name) + 2, RLENGTH - length(name) - 3) + 0 }
    /<word / {
        word = $0; sub(/.*">/, "", word); sub(/<\/word>.*/, "", word)
        x0 = attr("xMin"); x1 = attr("xMax"); y0 = attr("yMin"); y1 = attr("yMax")
        m = 1.5 * 72 / 25.4
        if (x0 < m || x1 > 82 - m || y0 < m || y1 > 255 - m) { printf "%s at %.1f-%.1f x %.1f-%.1f pt is not inside\n", word, x0, x1, y0, y1; exit 1 }
        if (length(word) > 2 && y1 - y0 <= x1 - x0) { print word " is not turned"; exit 1 }
        if (word == "Anne-Marie") { name_x = x0; name_bottom = y1 }
        if (word == "4UA") code_x = x0
    }
    END { if (!(name_x < code_x)) { print "the first line is not leftmost"; exit 1 }
          if (name_bottom < 255 - 3 * 72 / 25.4) { print "the lines do not start at the bottom"; exit 1 } }') || fail "DK-1201: $why"
echo "DK-1201 to a generic PDF queue of 29 x 90 mm pages: along the label, in place"

# Debian's driver for Brother QL printers takes the job at its 29x90mm page.
ptouch=/usr/lib/cups/driver/ptouch
if [ -x "$ptouch" ]; then
    "$ptouch" cat "ptouch:0/ppd/ptouch-driver/Brother-QL-570-ptouch-ql.ppd" >"$dir/ql570.ppd" || fail "no QL-570 PPD"
    cupsd_queue QL "62mm" "$dir/ql570.ppd" || fail "lpadmin QL"
    "$kov" --labels DK-1201 -d QL people.csv 2>report.txt || fail "kov --labels DK-1201 -d QL failed: $(cat report.txt)"
    cupsd_wait_printed QL || fail "the QL-570 job did not complete, or its driver wrote nothing"
    # Each page opens with the printer's print information command (ESC i z): two of them,
    # each for media 29 mm wide.
    offsets=$(LC_ALL=C grep -obUaP '\x1biz' "$dir/out/QL.ps" | cut -d: -f1)
    [ "$(echo "$offsets" | wc -l)" = 2 ] || fail "the QL-570 driver did not print two labels: $offsets"
    for at in $offsets; do
        width=$(od -An -tu1 -j $((at + 5)) -N1 "$dir/out/QL.ps" | tr -d ' ')
        [ "$width" = 29 ] || fail "the QL-570 driver printed on media $width mm wide, not 29"
    done
    echo "DK-1201 to a Brother QL-570 queue of printer-driver-ptouch: printed"
else
    echo "note: printer-driver-ptouch is not installed; the Brother QL queue is not tried"
fi

# Without a scheduler lp says only that the queue does not exist: kov says why.
cupsd_stop
"$kov" --labels DK-1201 -d Roll people.csv 2>report.txt && fail "a run with cupsd stopped succeeded"
[ "$(cat report.txt)" = "kov: lp did not take the labels: the print service is not running" ] ||
    fail "with cupsd stopped: $(cat report.txt)"
echo "PASS"
