#!/usr/bin/env bash
# Letters of other scripts typed in a real terminal: a pasted Greek word goes into the book
# whole in Latin letters, Cyrillic typed a key at a time spelt whole when the word ends;
# kov maps ICU only once a word needs it, and MeCab only for Japanese. Skipped without ICU.
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux
ls /usr/lib/*/libicui18n.so.* >/dev/null 2>&1 || { echo "SKIP: ICU is not installed"; exit 77; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-other-scripts.XXXXXX")
trap 'tt_cleanup; rm -rf "$dir"' EXIT

tt_start -x 80 -y 25 -C "$dir" -- "$kov" book.dat
tt_wait_for "No names on file  book.dat" || tt_fail "no empty-book screen"
pane=$(tt_tmux display-message -p -t "$TT_SESSION" '#{pane_pid}')
pid=$(pgrep -P "$pane" | head -1)
[ -n "$pid" ] || tt_fail "no kov process"
grep -q libicu "/proc/$pid/maps" && tt_fail "ICU is mapped at start-up"
grep -q libmecab "/proc/$pid/maps" && tt_fail "MeCab is mapped at start-up"
tt_keys IC
tt_wait_for "Enter last name" || tt_fail "no entry form"
tt_type "Παπαδοπούλου"   # one write, as a paste arrives
tt_wait_for "Papadopoulou" || tt_fail "the pasted Greek word is not in Latin letters: $(tt_capture)"
grep -q libicu "/proc/$pid/maps" || tt_fail "ICU is not mapped after a word needed it"
grep -q libmecab "/proc/$pid/maps" && tt_fail "MeCab is mapped for a Greek word"
tt_keys Enter
tt_wait_for "Enter title and first name (or initials)" || tt_fail "last name not taken"
for letter in Ж а н н а; do   # a key at a time
    tt_type "$letter"
    sleep 0.1
done
tt_wait_for "Zhanna" || tt_fail "the Cyrillic keys are not in Latin letters: $(tt_capture)"
tt_keys Enter
for prompt in "Enter line 1 of address" "Enter line 2 of address" "Enter line 3 of address" \
    "Enter line 4 of address" "Enter postal code" "Enter telephone number" "Enter greeting for letter"; do
    tt_wait_for "$prompt" || tt_fail "no prompt: $prompt"
    tt_keys Enter
done
tt_wait_for "Press Ins to add another or Esc to end" || tt_fail "no question after the entry"
tt_keys Escape
tt_wait_for "book.dat has 1 entries" || tt_fail "no list after adding"
tt_keys Escape
status=$(tt_wait_exit) || tt_fail "kov did not end"
[ "$status" = 0 ] || tt_fail "exit status $status"
grep -q '@Zhanna @Papadopoulou @' "$dir/book.dat" || tt_fail "the book holds: $(cat "$dir/book.dat")"
echo "PASS"
