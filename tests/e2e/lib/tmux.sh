# Shared helpers for the end-to-end tests: run a real binary in a real terminal (tmux),
# type keys, read the screen back. Source it from a test script:
#
#   . "$(dirname "$0")/lib/tmux.sh"
#   tt_require_tmux                        # exit 77 (skip) without tmux
#   tt_start -x 80 -y 25 -C "$dir" -e QELSNO=1 -- "$kov" book.dat
#   tt_wait_for "Press any key" || tt_fail "no prompt"
#   tt_keys Escape                         # tmux key names: Enter Escape F1 IC DC Up BSpace C-c M-1 ...
#   tt_type "Smith"                        # literal text
#   status=$(tt_wait_exit) || tt_fail "did not end"
#   tt_capture | grep -q "names on file" || tt_fail "summary gone"
#
# Every test runs on a private tmux server (its own socket, no configuration file), so a
# user's tmux is never touched, and works as root with no terminal and no standard input.
# The program runs under a small wrapper that records its exit status and then keeps the
# pane open, so the screen it leaves behind can still be read after it ended; the wrapper
# prints "$TT_PROMPT" (default "$ ") where a shell would show its prompt; captures show it
# as "$TT_PROMPT_SHOWN" (trailing blanks cut).
# The helpers clean up on exit; tt_cleanup may also be called directly.

TT_SOCKET="kov-e2e-$$-${RANDOM}${RANDOM}"
TT_SESSION=t
TT_TMP=""
TT_PROMPT=${TT_PROMPT-'$ '}
# The prompt as a capture shows it (tmux cuts trailing blanks).
TT_PROMPT_SHOWN=${TT_PROMPT%"${TT_PROMPT##*[! ]}"}
TT_TIMEOUT=${TT_TIMEOUT:-10}   # default seconds for the waits

tt_tmux() { TMUX= tmux -L "$TT_SOCKET" -f /dev/null "$@" </dev/null; }

tt_require_tmux() {
    if ! command -v tmux >/dev/null 2>&1; then
        echo "SKIP: tmux is not installed (apt-get install tmux)"
        exit 77
    fi
}

tt_cleanup() {
    tt_tmux kill-server >/dev/null 2>&1 || true
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$TT_SOCKET"
    [ -n "$TT_TMP" ] && rm -rf "$TT_TMP"
    TT_TMP=""
}
trap tt_cleanup EXIT

# tt_start [-x columns] [-y rows] [-C directory] [-e NAME=VALUE]... [-u NAME]... -- command [args...]
# Starts the command in a detached session of the given size (default 80x25) in the given
# directory, with a clean environment: PATH, HOME, LANG=C.UTF-8 (TT_LANG overrides),
# TERM=xterm-256color, then the -e settings; -u removes a variable again (e.g. -u LANG).
tt_start() {
    local cols=80 rows=25 dir=$PWD
    local -a envs=() unsets=()
    while [ $# -gt 0 ]; do
        case $1 in
            -x) cols=$2; shift 2 ;;
            -y) rows=$2; shift 2 ;;
            -C) dir=$2; shift 2 ;;
            -e) envs+=("$2"); shift 2 ;;
            -u) unsets+=("$2"); shift 2 ;;
            --) shift; break ;;
            *) break ;;
        esac
    done
    [ $# -gt 0 ] || { echo "tt_start: no command" >&2; return 2; }
    tt_cleanup
    TT_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kov-e2e.XXXXXX")
    local -a cmd=(env -i) settings=("PATH=$PATH" "HOME=${HOME:-/root}" "LANG=${TT_LANG:-C.UTF-8}"
                                      "TERM=xterm-256color" "${envs[@]}")
    local s u keep
    for s in "${settings[@]}"; do
        keep=1
        for u in "${unsets[@]}"; do [ "${s%%=*}" = "$u" ] && keep=0; done
        [ $keep = 1 ] && cmd+=("$s")
    done
    cmd+=("$@")
    # The wrapper: run, record the status, show a prompt, keep the pane (and its screen) alive.
    local script="$TT_TMP/run.sh"
    {
        echo '#!/usr/bin/env bash'
        printf 'cd %q || exit 1\n' "$dir"
        printf '%q ' "${cmd[@]}"; echo
        printf 'echo $? > %q\n' "$TT_TMP/status.tmp"
        printf 'mv %q %q\n' "$TT_TMP/status.tmp" "$TT_TMP/status"
        printf 'printf %%s %q\n' "$TT_PROMPT"
        echo 'exec sleep 100000'
    } >"$script"
    chmod +x "$script"
    tt_tmux new-session -d -s "$TT_SESSION" -x "$cols" -y "$rows" "$script" || return 1
    tt_tmux set-option -g status off >/dev/null
    tt_tmux set-option -g window-size manual >/dev/null 2>&1 || true
}

# tt_keys KEY...: tmux key names (Enter Escape Tab BSpace F1 S-F1 IC DC Home End PPage
# NPage Up Down Left Right C-c M-1 ...); plain words are typed as they stand.
tt_keys() { tt_tmux send-keys -t "$TT_SESSION" "$@"; }

# tt_type TEXT: types the text literally (UTF-8 is sent as it is).
tt_type() { tt_tmux send-keys -t "$TT_SESSION" -l -- "$1"; }

# The pane as plain text, one line per row (trailing blanks cut by tmux).
tt_capture() { tt_tmux capture-pane -p -t "$TT_SESSION"; }

# The pane with its colours and attributes as escape sequences.
tt_capture_colour() { tt_tmux capture-pane -p -e -t "$TT_SESSION"; }

# tt_row N: row N (zero-based) of the pane as plain text.
tt_row() { tt_capture | sed -n "$(($1 + 1))p"; }

# tt_cursor: "column row visible" of the pane's cursor (visible 1 or 0).
tt_cursor() { tt_tmux display-message -p -t "$TT_SESSION" '#{cursor_x} #{cursor_y} #{cursor_flag}'; }

# tt_resize COLUMNS ROWS: resizes the window as a terminal emulator would.
tt_resize() { tt_tmux resize-window -t "$TT_SESSION" -x "$1" -y "$2"; }

_tt_now() { date +%s%N; }

# tt_wait_for TEXT [seconds]: waits until the pane shows TEXT (a fixed string).
tt_wait_for() {
    local text=$1 limit=${2:-$TT_TIMEOUT}
    local end=$(($(_tt_now) + limit * 1000000000))
    while :; do
        tt_capture 2>/dev/null | grep -qF -- "$text" && return 0
        [ "$(_tt_now)" -ge "$end" ] && return 1
        sleep 0.05
    done
}

# tt_wait_gone TEXT [seconds]: waits until the pane no longer shows TEXT.
tt_wait_gone() {
    local text=$1 limit=${2:-$TT_TIMEOUT}
    local end=$(($(_tt_now) + limit * 1000000000))
    while :; do
        tt_capture 2>/dev/null | grep -qF -- "$text" || return 0
        [ "$(_tt_now)" -ge "$end" ] && return 1
        sleep 0.05
    done
}

# tt_running: true while the program has not ended.
tt_running() { [ -n "$TT_TMP" ] && [ ! -f "$TT_TMP/status" ]; }

# tt_wait_exit [seconds]: waits for the program to end and prints its exit status;
# fails when it is still running after the time.
tt_wait_exit() {
    local limit=${1:-$TT_TIMEOUT}
    local end=$(($(_tt_now) + limit * 1000000000))
    while tt_running; do
        [ "$(_tt_now)" -ge "$end" ] && return 1
        sleep 0.05
    done
    [ -n "$TT_TMP" ] || return 1
    # Let the terminal settle (the prompt the wrapper prints) before anyone captures.
    tt_wait_for "$TT_PROMPT_SHOWN" 2 >/dev/null || true
    cat "$TT_TMP/status"
}

# tt_fail MESSAGE: reports the failure with the screen as it is, and ends the test.
tt_fail() {
    echo "FAIL: $*" >&2
    echo "---- screen ----" >&2
    tt_capture >&2 2>/dev/null || true
    echo "----------------" >&2
    exit 1
}

# tt_full_book FILE: a book of 240 names, Name000 to Name239 in name order. The header of
# count and colours, then nine fields per entry, each ended by @, in the order first,
# last, address 1 to 4, telephone, greeting, postal code.
tt_full_book() {
    {
        printf '%3d %3d %3d %3d %3d %3d@' 240 48 96 31 4 14
        for i in $(seq 0 239); do
            printf 'F @Name%03d @%d Long Road @Town @ @ @555 %03d @Dear F @P%03d @' "$i" "$i" "$i" "$i"
        done
    } >"$1"
}
