#!/usr/bin/env bash
# A session's save of a book with a side file, killed at each of its steps (strace delivers
# SIGKILL at the Nth rename: the book, its NAME~; at the writing of the index's changes at
# its end; at their flush): the book is the old one or the new one, never less, and the
# export after it carries every other entry's card with its UID and e-mail, the deleted
# person gone. The save adds to the index it read and renames no index; the bodies file,
# which a session never rewrites, is the same file throughout. An index that cannot take the
# changes (a full disk, which strace gives) is cut back and made anew. An index whose end is torn
# reads as it was before that end, and the next save makes it anew; so does a save of an index
# with a second name, which is left as it was. Needs tmux and strace.
# Usage: bash side_file_session.sh <kov>
set -u
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux
command -v strace >/dev/null || { echo "SKIP: strace is not installed (apt-get install strace)"; exit 77; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-side-session.XXXXXX")
trap 'tt_cleanup; rm -rf "$dir"' EXIT
cd "$dir" || exit 1

for i in $(seq 1 9); do
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p-%s\r\nN:Person%s;Ann;;;\r\nEMAIL:p-%s@example.org\r\nEND:VCARD\r\n' "$i" "$i" "$i"
done >people.vcf

# Del, then Esc, in a session traced with `strace ARGS`; `status` is what it ended with.
delete_first_and_save() {
    tt_start -C "$dir" -e "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" -- strace -f -o /dev/null "$@" "$kov" B.dat
    tt_wait_for "B.dat has $people entries" || tt_fail "the session did not start ($*)"
    tt_keys DC   # the first of the list goes
    tt_wait_for "B.dat has $((people - 1)) entries" || tt_fail "Del deleted nothing ($*)"
    tt_keys Escape
    status=$(tt_wait_exit) || tt_fail "the save did not end ($*)"
}

# Every person from `first` to 9 once in the export, with their UID and e-mail; `first`
# "1-2" for the book as it was or as saved.
check_export() {
    local first=$1 what=$2 people i
    "$kov" --export vcard B.dat >out.vcf 2>err || tt_fail "the export after $what: $(cat err)"
    people=$(grep -c '^BEGIN:VCARD' out.vcf)
    case $first:$people in
        1-2:9) first=1 ;;
        1-2:8) first=2 ;;
    esac
    [ "$people" = $((10 - first)) ] || tt_fail "$people people after $what"
    for i in $(seq "$first" 9); do
        [ "$(grep -c "^UID:p-$i"$'\r'"\$" out.vcf)" = 1 ] || tt_fail "$what: UID p-$i is not in the export once"
        [ "$(grep -c "^EMAIL:p-$i@example.org" out.vcf)" = 1 ] || tt_fail "$what: the e-mail of p-$i is not there"
    done
}

# Where one journal keeps the book and its index (XFS; ext4 while the kernel runs a journal
# for it), the flush of the index's new end makes the book's rename durable; elsewhere the
# directory is flushed before the index is added to.
journal_runs() {
    local name
    [ "$(stat -f -c %T "$dir")" = xfs ] && return 0
    name=$(basename "$(readlink "/sys/dev/block/$(stat -c '%Hd:%Ld' "$dir")")" 2>/dev/null) || return 1
    [ -e "/proc/fs/jbd2/$name-8" ] || grep -q '^[0-9]' "/sys/fs/ext4/$name/journal_task" 2>/dev/null
}
if journal_runs; then last_flush=fdatasync:1:killed; else last_flush=directory-fsync:1:killed; fi

# Each step, and whether the save reaches it.
for point in rename:1:killed rename:2:killed rename:3:not-reached index-write:1:killed $last_flush; do
    IFS=: read -r call when reached <<<"$point"
    rm -f B.dat B.dat~ B.dat.cards B.dat.bodies
    "$kov" --import people.vcf B.dat >/dev/null || tt_fail "the import failed"
    people=9
    bodies=$(stat -c %i B.dat.bodies) index=$(stat -c %i B.dat.cards)
    case $call in
        rename) trace=(-e trace=rename -e inject=rename:signal=KILL:when=$when) ;;
        # the only write to the index is that of the save's changes
        index-write) trace=(-P "$dir/B.dat.cards" -e trace=write -e inject=write:signal=KILL:when=$when) ;;
        fdatasync) trace=(-e trace=fdatasync -e inject=fdatasync:signal=KILL:when=$when) ;;
        directory-fsync) trace=(-P "$dir" -e trace=fsync -e inject=fsync:signal=KILL:when=$when) ;;
    esac
    delete_first_and_save "${trace[@]}"
    if [ "$reached" = killed ]; then
        [ "$status" = 137 ] || tt_fail "not killed at $call $when (status $status)"
    else
        [ "$status" = 0 ] || tt_fail "the session ended with status $status ($call $when)"
        [ "$(stat -c %i B.dat.cards)" = "$index" ] || tt_fail "the save made the index anew rather than adding to it"
    fi
    [ "$(stat -c %i B.dat.bodies)" = "$bodies" ] || tt_fail "the session's save rewrote the bodies (kill at $call $when)"
    check_export 1-2 "a kill at $call $when"
done

# A full disk as the changes go to the index's end: the index is cut back to what it held
# and made anew by a rename, the session ends as ever, and nobody is lost.
rm -f B.dat B.dat~ B.dat.cards B.dat.bodies
"$kov" --import people.vcf B.dat >/dev/null || tt_fail "the import failed"
people=9
index=$(stat -c %i B.dat.cards)
delete_first_and_save -P "$dir/B.dat.cards" -e trace=write -e inject=write:error=ENOSPC:when=1
[ "$status" = 0 ] || tt_fail "the session whose index was full ended with status $status"
[ "$(stat -c %i B.dat.cards)" != "$index" ] || tt_fail "the index that could not take the changes was not made anew"
check_export 1-2 "a full disk at the index's end"

# A torn end: the index as it was before the save whose changes it held, the entries
# matched to it again; the next save makes it anew.
rm -f B.dat B.dat~ B.dat.cards B.dat.bodies
"$kov" --import people.vcf B.dat >/dev/null || tt_fail "the import failed"
people=9
delete_first_and_save -e trace=none
[ "$status" = 0 ] || tt_fail "the session ended with status $status"
size=$(stat -c %s B.dat.cards)
truncate -s $((size - 3)) B.dat.cards
people=8
index=$(stat -c %i B.dat.cards)
delete_first_and_save -e trace=none
[ "$status" = 0 ] || tt_fail "the session after a torn end ended with status $status"
[ "$(stat -c %i B.dat.cards)" != "$index" ] || tt_fail "the save after a torn end added to it"
check_export 3 "a torn end"

# A second name for the index: it is not added to, but made anew by a rename; the other
# name keeps the index as it was.
ln B.dat.cards other-name
was=$(cksum <other-name)
people=7
delete_first_and_save -e trace=none
[ "$status" = 0 ] || tt_fail "the session with a second name for the index ended with status $status"
[ "$(cksum <other-name)" = "$was" ] || tt_fail "the save wrote through the index's second name"
[ "$(stat -c %i B.dat.cards)" != "$(stat -c %i other-name)" ] || tt_fail "the index was not made anew"
check_export 4 "a second name for the index"
echo "PASS"
