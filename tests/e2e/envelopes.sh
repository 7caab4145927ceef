#!/usr/bin/env bash
# Envelopes and return-address sheets through a real CUPS (a private cupsd with queues of
# cups-filters' generic PDF printer, whose default paper is Letter):
# - kov --envelopes DL and 10 give one envelope a page at the media's size as printers feed
#   them (EnvDL 311 x 623 pt, Env10 297 x 684 pt, short edge first), the recipient's every
#   word inside the documented place of the envelope as it is read (DL: DIN 680's window,
#   20-110 mm across and 50-95 mm down; #10: right of centre in the lower half, 120.65-228.6
#   mm across, 52.39-88.9 mm down) and the sender's lines at the top left;
# - kov --labels L7160 --repeat fills the sheet's 21 labels with one address.
# Skips (77) without CUPS, poppler or the PDF helper. KEEP=1 leaves the temporary directory.
kov=$1
. "$(dirname "$0")/lib/cupsd.sh"
cupsd_require
cupsd_sheet_test envelopes
cupsd_queue Office Letter "$cupsd_generic_pdf_ppd" || fail "lpadmin Office"
cupsd_queue A4 A4 "$cupsd_generic_pdf_ppd" || fail "lpadmin A4"

cd "$dir" || fail "no directory"
printf '%s\r\n' "First Name,Last Name,Home Street,Home City,Home State,Home Postal Code,Home Country" \
    "Anne-Marie,Brown,Flat 3 27 Westbourne Grove,London,Notting Hill,W2 4UA,United Kingdom" \
    "Jo,Bloggs,1 Mill Lane,Oldbury,,OB4 5CD," >people.csv
printf 'Kim Sender\n9 Home Row\nHometown HT1 1AA\n' >me.txt

# within PDF PAGE U0 U1 V0 V1 WORD...: every word of page PAGE (one of WORDs when given) lies
# inside U0-U1 mm across and V0-V1 mm down the envelope as it is read; the page is the
# envelope as fed, turned a quarter: across is up the page, down is to the right.
within() {
    local pdf=$1 page=$2 u0=$3 u1=$4 v0=$5 v1=$6
    shift 6
    pdftotext -f "$page" -l "$page" -bbox "$pdf" - | awk -v u0="$u0" -v u1="$u1" -v v0="$v0" -v v1="$v1" -v only="$*" '
        function attr(name) { match($0, name "=\"[^\"]*\""); return substr($0, RSTART + length(name) + 2, RLENGTH - length(name) - 3) + 0 }
        /<page / { h = attr("height") }
        /<word / {
            word = $0; sub(/.*">/, "", word); sub(/<\/word>.*/, "", word)
            if (only != "" && index(" " only " ", " " word " ") == 0) next
            mm = 25.4 / 72
            a0 = (h - attr("yMax")) * mm; a1 = (h - attr("yMin")) * mm; d0 = attr("xMin") * mm; d1 = attr("xMax") * mm
            if (a0 < u0 || a1 > u1 || d0 < v0 || d1 > v1) {
                printf "%s at %.1f-%.1f mm across, %.1f-%.1f mm down, not in %s-%s x %s-%s\n", word, a0, a1, d0, d1, u0, u1, v0, v1; bad = 1; exit 1 }
            if (attr("yMax") - attr("yMin") <= attr("xMax") - attr("xMin") && length(word) > 2) { print word " is not turned"; bad = 1; exit 1 }
            n++
        }
        END { if (!bad && n == 0) { print "no words"; exit 1 } }'
}
recipient_words="Anne-Marie Brown Flat 3 27 Westbourne Grove London Notting Hill United Kingdom W2 4UA"
sender_words="Kim Sender 9 Home Row Hometown HT1 1AA"

for case in "DL EnvDL 311x623 20 110 50 95" "10 Env10 297x684 120.65 228.6 52.39 88.9"; do
    set -- $case
    size=$1 media=$2 points=$3
    "$kov" --envelopes "$size" --from me.txt -d Office people.csv 2>report.txt || fail "--envelopes $size: $(cat report.txt)"
    [ "$(cat report.txt)" = "kov: 2 envelopes; sent to lp" ] || fail "--envelopes $size says: $(cat report.txt)"
    cupsd_wait_job Office || fail "--envelopes $size: the job was not printed"
    [ "$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')" = 2 ] || fail "--envelopes $size: not one envelope a page"
    got=$(pdfinfo "$pdf" | awk '/^Page size:/ { printf "%dx%d", $3, $5 }')
    [ "$got" = "$points" ] || fail "--envelopes $size: pages of $got pt, not $media's $points"
    why=$(within "$pdf" 1 "$4" "$5" "$6" "$7" $recipient_words) || fail "--envelopes $size, the recipient: $why"
    why=$(within "$pdf" 2 "$4" "$5" "$6" "$7" Jo Bloggs Mill Lane Oldbury OB4 5CD) || fail "--envelopes $size, envelope 2: $why"
    # The sender at the top left: within the envelope's left half and top 40 mm.
    why=$(within "$pdf" 1 8 110 6 40 $sender_words) || fail "--envelopes $size, the sender: $why"
    echo "--envelopes $size: at $media's size, the recipient in place, the sender at the top left"
done

# Return-address labels: one address on every label of L7160, --copies sheets of it.
"$kov" --labels L7160 --repeat 'Kim Sender|9 Home Row|Hometown HT1 1AA' --copies 2 -d A4 2>report.txt ||
    fail "--repeat: $(cat report.txt)"
[ "$(cat report.txt)" = "kov: 42 labels on 2 sheets; sent to lp" ] || fail "--repeat says: $(cat report.txt)"
cupsd_wait_job A4 || fail "--repeat: the job was not printed"
for page in 1 2; do
    [ "$(pdftotext -f $page -l $page "$pdf" - | grep -c '^Kim Sender')" = 21 ] || fail "--repeat: page $page lacks 21 labels"
done
[ "$(pdftotext "$pdf" - | grep -c '^Hometown HT1 1AA')" = 42 ] || fail "--repeat: not every label has the whole address"
echo "--repeat: 21 labels a sheet of one address"
echo "PASS"
