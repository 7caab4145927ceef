#!/usr/bin/env bash
# Printing in a real terminal: quick print and form feed to PRN through a command of the
# user's own, the telephone directory to LPT1 as a file, marked names to a named file,
# and a printer command that fails reported on the screen before the list comes back.
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-print.XXXXXX")
trap 'tt_cleanup; rm -rf "$dir"' EXIT

# Header of count and colours, then nine fields each ended by @: first, last, address 1
# to 4, telephone, greeting, postal code.
{
    printf '%3d %3d %3d %3d %3d %3d@' 2 48 96 31 4 14
    printf 'Anna @Smith @1 High St @Townsville @ @ @555 1234 @Dear Anna @AB1 2CD @'
    printf 'Bo @Lee @2 Low Rd @Leeds @ @ @555 9876 @Dear Bo @LS1 1AA @'
} >"$dir/book.dat"

# expect_file ACTUAL EXPECTED WHAT: the bytes agree (waiting a little for a printer command).
expect_file() {
    for _ in $(seq 50); do cmp -s "$1" "$2" && return 0; sleep 0.1; done
    od -c "$1" >&2
    tt_fail "$3: bytes differ"
}

tt_start -C "$dir" -e "KOV_PRN=|cat >> '$dir/prn.out'" -e "KOV_LPT1=$dir/lpt1.out" -e "KOV_LPT2=|exit 3" \
    -- "$kov" book.dat
tt_wait_for "Smith" || tt_fail "no list"

# p and f: the highlighted (first) entry, then a form feed.
tt_keys p
tt_keys f
printf '      Anna Smith \r\n      1 High St \r\n      Townsville \r\n       \r\n       \r\n      AB1 2CD \r\n      555 1234 \r\n\r\n\r\n\f' >"$dir/prn.expected"
expect_file "$dir/prn.out" "$dir/prn.expected" "quick print and form feed"

# F2, F6 (telephone directory), F1 (LPT1), Enter at the printer-ready prompt.
tt_keys F2
tt_wait_for "Select desired routine" || tt_fail "no routine menu"
tt_keys F6
tt_wait_for "Where do you want to send the output?" || tt_fail "no destination menu"
tt_keys F1
tt_wait_for "Ensure printer 1 is on and press ENTER." || tt_fail "no printer-ready prompt"
tt_keys Enter
tt_wait_gone "Ensure printer 1" || tt_fail "prompt stayed"
tt_wait_for "Smith" || tt_fail "list not back"
printf 'Smith  Anna %s555 1234 \r\nLee  Bo %s555 9876 \r\n' "$(printf '.%.0s' $(seq 29))" "$(printf '.%.0s' $(seq 33))" >"$dir/lpt1.expected"
expect_file "$dir/lpt1.out" "$dir/lpt1.expected" "telephone directory"

# F2, F2 (laser labels) filtered by "Leeds" with 21 leading spaces, to LPT1 (a file, so the
# job is added to it): the one matching label, its gap and the closing form feed.
tt_keys F2
tt_wait_for "Select desired routine" || tt_fail "no routine menu for laser labels"
tt_keys F2
tt_wait_for "Enter string (or press Enter)" || tt_fail "no filter question"
[ "$(tt_cursor)" = "42 10 1" ] || tt_fail "cursor at the filter question: $(tt_cursor)"
tt_type "Leeds"
tt_keys Enter
tt_wait_for "How many spaces?" || tt_fail "no leading-spaces question"
tt_row 10 | grep -qF "Enter string (or press Enter)   Leeds" || tt_fail "filter question gone"
tt_type "21"
tt_keys Enter
tt_wait_for "Where do you want to send the output?" || tt_fail "no destination menu for laser labels"
tt_wait_gone "How many spaces?" || tt_fail "work area not blanked"
tt_keys F1
tt_wait_for "Ensure printer 1 is on and press ENTER." || tt_fail "no printer-ready prompt for laser labels"
[ "$(tt_cursor)" = "46 14 1" ] || tt_fail "cursor at the printer-ready prompt: $(tt_cursor)"
tt_keys Space
tt_wait_gone "Ensure printer 1" || tt_fail "prompt stayed (laser labels)"
tt_wait_for "Smith" || tt_fail "list not back after laser labels"
n=$(printf '%21s' '')
printf '%sBo Lee \r\n%s2 Low Rd \r\n%sLeeds \r\n%s \r\n%sLS1 1AA \r\n\r\n\r\n\r\n\r\n\f' "$n" "$n" "$n" "$n" "$n" \
    >>"$dir/lpt1.expected"
expect_file "$dir/lpt1.out" "$dir/lpt1.expected" "filtered laser labels"

# Mark Lee (Down, F3), F4, F3 with a file name, 2 copies.
tt_keys Down F3
tt_keys F4
tt_wait_for "Where do you want to send the output?" || tt_fail "no destination menu for F4"
tt_keys F3
tt_wait_for "Enter name of file or printer" || tt_fail "no name question"
tt_type "labels.txt"
tt_keys Enter
tt_wait_for "How many copies of each label?" || tt_fail "no copies question"
tt_type "2"
tt_keys Enter
tt_wait_gone "How many copies" || tt_fail "copies question stayed"
tt_wait_for "Smith" || tt_fail "list not back after F4"
for _ in 1 2; do printf 'Bo Lee \r\n2 Low Rd \r\nLeeds \r\n \r\nLS1 1AA \r\n\r\n\r\n\r\n\r\n'; done >"$dir/labels.expected"
expect_file "$dir/labels.txt" "$dir/labels.expected" "marked labels"

# LPT2 is a command that fails: the run says so and waits for a key.
tt_keys F2
tt_wait_for "Select desired routine" || tt_fail "no routine menu (2)"
tt_keys F6
tt_wait_for "Where do you want to send the output?" || tt_fail "no destination menu (2)"
tt_keys F2
tt_wait_for "Ensure printer 2 is on and press ENTER." || tt_fail "no prompt for printer 2"
tt_keys Enter
tt_wait_for "Printing to LPT2 failed." || tt_fail "failure not reported"
tt_capture | grep -qF "The printer command ended with status 3:" || tt_fail "status not shown"
tt_keys Enter
tt_wait_gone "Printing to LPT2 failed." || tt_fail "report stayed"
tt_wait_for "Smith" || tt_fail "list not back after the report"

tt_keys Escape
status=$(tt_wait_exit) || tt_fail "kov did not end"
[ "$status" = 0 ] || tt_fail "exit status $status"
echo "PASS"
