# Smoke test: kov and kovset start in a real terminal, show a screen, read keys, end, and
# leave their last screen on the terminal's own screen with the prompt below it.
# Usage: bash smoke.sh <kov> <kovset>
set -u
kov=$1
kovset=$2
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

work=$(mktemp -d "${TMPDIR:-/tmp}/kov-smoke.XXXXXX")
trap 'tt_cleanup; rm -rf "$work"' EXIT

alternate_screen() { tt_tmux display-message -p -t "$TT_SESSION" '#{alternate_on}'; }

# kov asks for the file, shows the empty-book screen in colour, and ends on Esc.
tt_start -x 80 -y 25 -C "$work" -- "$kov"
tt_wait_for "Enter name of file wanted" || tt_fail "kov shows no prompt for the file name"
[ "$(alternate_screen)" = 0 ] || tt_fail "kov draws on the alternate screen (its last screen would vanish)"
tt_type "book.dat"
tt_wait_for "book.dat" || tt_fail "typed text is not echoed"
tt_keys Enter
tt_wait_for "No names on file" || tt_fail "kov shows no empty-book screen"
tt_capture_colour | grep -q $'\e\\[[0-9;]*4[0-7]m' || tt_fail "no background colours on a colour terminal"
tt_keys Escape
status=$(tt_wait_exit) || tt_fail "kov did not end on Esc"
[ "$status" = 0 ] || tt_fail "kov ended with status $status"
screen=$(tt_capture)
notice_row=$(grep -n "No names on file" <<<"$screen" | head -1 | cut -d: -f1)
prompt_row=$(grep -n -F "$TT_PROMPT_SHOWN" <<<"$screen" | tail -1 | cut -d: -f1)
[ -n "$notice_row" ] || tt_fail "kov's last screen vanished when it ended"
[ -n "$prompt_row" ] && [ "$prompt_row" -ge "$notice_row" ] || tt_fail "the prompt is not below kov's last screen"
# The cursor was after the question: the prompt starts the next row, the question stays whole.
question_row=$(grep -n "Press Ins to add name or Esc to exit to DOS" <<<"$screen" | head -1 | cut -d: -f1)
[ "$(sed -n "${question_row}p" <<<"$screen")" = "         Press Ins to add name or Esc to exit to DOS" ] ||
    tt_fail "the prompt went onto the row of the question"
[ "$prompt_row" = $((question_row + 1)) ] || tt_fail "the prompt is on row $prompt_row, not below the question"
read -r _ _ cursor_visible <<<"$(tt_cursor)"
[ "$cursor_visible" = 1 ] || tt_fail "kov left the cursor hidden"

# kovset's prompt takes a file name; a missing file ends it with a message that stays.
tt_start -x 80 -y 25 -C "$work" -- "$kovset"
tt_wait_for "Enter name of file to be modified" || tt_fail "kovset shows no prompt for the file name"
tt_type "missing.dat"
tt_keys Enter
status=$(tt_wait_exit) || tt_fail "kovset did not end"
[ "$status" = 0 ] || tt_fail "kovset ended with status $status"
tt_capture | grep -q "missing.dat not found" || tt_fail "kovset's last screen vanished when it ended"

# Monochrome with NO_COLOR: no colours at all.
tt_start -x 80 -y 25 -C "$work" -e NO_COLOR=1 -- "$kov" mono.dat
tt_wait_for "No names on file" || tt_fail "kov shows no empty-book screen with NO_COLOR"
if tt_capture_colour | grep -q $'\e\\[[0-9;]*[34][0-7]m'; then tt_fail "colours shown although NO_COLOR is set"; fi
tt_keys Escape
tt_wait_exit >/dev/null || tt_fail "kov did not end on Esc with NO_COLOR"

# A terminal smaller than the screen shows a notice, and the screen again when it is large enough.
tt_start -x 80 -y 25 -C "$work" -- "$kov" small.dat
tt_wait_for "No names on file" || tt_fail "kov shows no empty-book screen"
tt_resize 60 20
tt_wait_for "enlarge the terminal to 80x25" || tt_fail "no notice on a terminal that is too small"
tt_resize 80 25
tt_wait_for "No names on file" || tt_fail "the screen did not come back after the resize"
tt_running || tt_fail "a resize ended the program"
tt_keys Escape
tt_wait_exit >/dev/null || tt_fail "kov did not end after the resize"

# Started from a shell: the terminal settings are as they were afterwards, and Ctrl-Z
# suspends kov (the shell gets the terminal) until fg brings it back, redrawn.
tt_start -x 80 -y 25 -C "$work" -e PS1='PROMPT> ' -- bash --norc --noprofile -i
tt_wait_for "PROMPT>" || tt_fail "no shell prompt"
tt_type "stty -g > before; $(printf %q "$kov") shell.dat; stty -g > after"
tt_keys Enter
tt_wait_for "No names on file" || tt_fail "kov shows no screen when started from a shell"
tt_keys C-z
tt_wait_for "Stopped" || tt_fail "Ctrl-Z did not suspend kov"
tt_type "fg"
tt_keys Enter
tt_wait_gone "Stopped" || tt_fail "kov was not redrawn after fg"
tt_wait_for "No names on file" || tt_fail "kov's screen did not come back after fg"
tt_keys Escape
sleep 0.3
tt_wait_for "PROMPT>" || tt_fail "no shell prompt after kov ended"
for _ in 1 2 3 4 5 6 7 8 9 10; do [ -s "$work/after" ] && break; sleep 0.2; done
cmp -s "$work/before" "$work/after" || tt_fail "the terminal settings changed: $(cat "$work/before") -> $(cat "$work/after")"

# Not a terminal: a clear message on standard error, a non-zero status, nothing written.
err=$(cd "$work" && "$kov" book.dat </dev/null 2>&1 >/dev/null)
status=$?
[ "$status" -ne 0 ] || tt_fail "kov with standard input not a terminal ended with status 0"
grep -q "not a terminal" <<<"$err" || tt_fail "kov gave no clear message: '$err'"
err=$(cd "$work" && "$kovset" </dev/null 2>&1 >/dev/null)
[ $? -ne 0 ] && grep -q "not a terminal" <<<"$err" || tt_fail "kovset with standard input not a terminal: '$err'"
echo "smoke: ok"
