#!/usr/bin/env bash
# The preview of a label sheet in a real terminal: at 80x25 the whole A4 sheet, its outline
# and the labels' first letters; PgDn shows the second sheet, Esc leaves without writing
# anything and Enter writes what the preview showed.
set -u
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux
[ -x "$(dirname "$kov")/kov-sheet" ] || { echo "SKIP: kov-sheet is not built (apt-get install libcairo2-dev)"; exit 77; }
command -v pdfinfo >/dev/null || { echo "SKIP: pdfinfo is not installed (apt-get install poppler-utils)"; exit 77; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-preview.XXXXXX")
trap 'tt_cleanup; rm -rf "$dir"' EXIT

# 30 people: 21 on the first sheet of L7160, 9 on the second.
for i in $(seq -w 1 30); do
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person%s;Ann;;;\r\nADR:;;%s Elm Road;Leeds;;LS1;\r\nEND:VCARD\r\n' "$i" "$i"
done >"$dir/people.vcf"

run() { tt_start -C "$dir" -- sh -c "\"$kov\" --labels L7160 --preview -o out.pdf people.vcf 2>err.txt"; }

run
tt_wait_for "L7160  sheet 1 of 2" || tt_fail "no preview"
screen=$(tt_capture)
echo "$screen" | sed -n 1p | grep -q '^┌─*┐$' || tt_fail "no paper outline at the top"
echo "$screen" | sed -n 24p | grep -q '^└─*┘$' || tt_fail "no paper outline at the bottom"
echo "$screen" | grep -q "Ann Person01" || tt_fail "the first label does not show its first line"
echo "$screen" | grep -q "Ann Person21" || tt_fail "the last label of the sheet is not shown"
echo "$screen" | grep -q "Ann Person22" && tt_fail "the second sheet's labels are on the first"
tt_keys NPage
tt_wait_for "L7160  sheet 2 of 2" || tt_fail "PgDn does not show the second sheet"
tt_capture | grep -q "Ann Person30" || tt_fail "the second sheet does not show its last label"
tt_keys Escape
status=$(tt_wait_exit) || tt_fail "Esc did not end the preview"
[ "$status" = 0 ] || tt_fail "Esc: status $status"
[ -e "$dir/out.pdf" ] && tt_fail "Esc wrote the PDF"
grep -q '^kov: nothing printed$' "$dir/err.txt" || tt_fail "Esc said: $(cat "$dir/err.txt")"

run
tt_wait_for "L7160  sheet 1 of 2" || tt_fail "no preview the second time"
tt_keys PPage Enter
status=$(tt_wait_exit) || tt_fail "Enter did not end the preview"
[ "$status" = 0 ] || tt_fail "Enter: status $status: $(cat "$dir/err.txt")"
[ "$(pdfinfo "$dir/out.pdf" | awk '/^Pages:/ { print $2 }')" = 2 ] || tt_fail "Enter did not write the two sheets"
grep -q '^kov: 30 labels on 2 sheets; written to out.pdf$' "$dir/err.txt" || tt_fail "Enter said: $(cat "$dir/err.txt")"
echo "PASS"
