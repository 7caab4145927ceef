#!/usr/bin/env bash
# Quick print (p) and form feed (f) with PRN set to the book itself (by its name, a
# symbolic link, a hard link), to its backup copy NAME~ or to its file of UIDs and cards
# NAME.cards: the bell and the reason on the separator row, nothing written; with a
# deletion before them the book saves as usual and NAME~ is the book from before the session.
set -u
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-onto-book.XXXXXX")
trap 'tt_cleanup; rm -rf "$dir"' EXIT

# Header of count and colours, then nine fields each ended by @.
book() {
    printf '%3d %3d %3d %3d %3d %3d@' "$1" 48 96 31 4 14
    [ "$1" = 2 ] && printf 'Anna @Smith @1 High St @Townsville @ @ @555 1234 @Dear Anna @AB1 2CD @'
    printf 'Bo @Lee @2 Low Rd @Leeds @ @ @555 9876 @Dear Bo @LS1 1AA @'
}
book 2 >"$dir/two"
book 1 >"$dir/one"      # the book after deleting Smith (the first entry)
printf '  0  48  96  31   4  14@' >"$dir/older"

printf 'kov cards 1\n' >"$dir/cards"

for prn in book.dat "$dir/link" "$dir/hard" book.dat~ "$dir/link~" "$dir/hard~" book.dat.cards "$dir/link.cards"; do
    for first in "" DC; do
        cp "$dir/two" "$dir/book.dat"
        cp "$dir/older" "$dir/book.dat~"
        cp "$dir/cards" "$dir/book.dat.cards"
        rm -f "$dir/link" "$dir/hard" "$dir/link~" "$dir/hard~" "$dir/link.cards"
        ln -s book.dat "$dir/link"
        ln "$dir/book.dat" "$dir/hard"
        ln -s book.dat~ "$dir/link~"
        ln "$dir/book.dat~" "$dir/hard~"
        ln -s book.dat.cards "$dir/link.cards"
        case $prn in
        *~) reason="It is the address book's backup copy." ;;
        *.cards) reason="It is the address book's file of UIDs and cards." ;;
        *) reason="It is the address book itself." ;;
        esac
        tt_start -C "$dir" -e "KOV_PRN=$prn" -- "$kov" book.dat
        tt_wait_for "Lee" || tt_fail "no list ($prn)"
        [ -n "$first" ] && { tt_keys "$first"; tt_wait_gone "Smith" || tt_fail "no deletion ($prn)"; }
        for key in p f; do
            tt_keys "$key"
            tt_wait_for "$reason" || tt_fail "$key onto $prn: no reason on the separator row"
            case "$(tt_row 22)" in "  $reason ═"*) ;; *) false ;; esac || tt_fail "$key onto $prn: reason not on the separator row"
            tt_keys Down
            tt_wait_gone "$reason" || tt_fail "$key onto $prn: the reason stayed"
        done
        tt_keys Escape
        status=$(tt_wait_exit) || tt_fail "kov did not end ($prn)"
        [ "$status" = 0 ] || tt_fail "status $status ($prn)"
        if [ -z "$first" ]; then
            cmp -s "$dir/book.dat" "$dir/two" || tt_fail "p/f onto $prn changed the book"
            cmp -s "$dir/book.dat~" "$dir/older" || tt_fail "p/f onto $prn changed book.dat~"
            cmp -s "$dir/book.dat.cards" "$dir/cards" || tt_fail "p/f onto $prn changed book.dat.cards"
        else
            cmp -s "$dir/book.dat" "$dir/one" || tt_fail "Del, p/f onto $prn: the book is not the saved one"
            cmp -s "$dir/book.dat~" "$dir/two" || tt_fail "Del, p/f onto $prn: book.dat~ is not the book from before"
        fi
    done
done
exit 0
