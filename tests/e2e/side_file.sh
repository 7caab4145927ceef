#!/usr/bin/env bash
# The book and the files beside it (NAME.cards, NAME.bodies) through real runs of kov:
# - an import killed at each of its renames (strace delivers SIGKILL at the Nth rename),
#   then run again: every person is in the book once, and the export carries every UID and
#   e-mail of the cards (also before the rerun, once the book was saved);
# - a symbolic link at a side file's name onto the book or NAME~ is refused, a hard link
#   there is replaced: the book is never written through either;
# - as a second user in a directory that takes no new file, the side file is not written:
#   the import says so and ends with status 1 (needs root and setpriv).
# Needs strace for the kills (skipped without it). Usage: bash side_file.sh <kov>
set -u
kov=$1
command -v strace >/dev/null || { echo "SKIP: strace is not installed (apt-get install strace)"; exit 77; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-side-file.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$dir" || exit 1
chmod 755 "$dir"

card() {  # UID LAST
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%s\r\nN:%s;Ann;;;\r\nEMAIL:%s@example.org\r\nADR;TYPE=home:;;%s Road;Town;;T1;\r\nEND:VCARD\r\n' \
        "$1" "$2" "$1" "${1#*-}"
}
for i in 1 2 3 4 5; do card "base-$i" "Base$i"; done >base.vcf
for i in $(seq 1 50); do card "q-$i" "Quinn$i"; done >q50.vcf

# Every person once, with the card's UID and e-mail (of the cards named, else all of them).
check_whole() {  # BOOK WHAT [UID...]
    local book=$1 what=$2
    shift 2
    [ $# = 0 ] && set -- base-{1..5} q-{1..50}
    "$kov" --export vcard "$book" >out.vcf 2>err || fail "$what: the export ended with status $?: $(cat err)"
    [ "$(grep -c '^BEGIN:VCARD' out.vcf)" = 55 ] || fail "$what: $(grep -c '^BEGIN:VCARD' out.vcf) people, not 55"
    for uid in "$@"; do
        [ "$(grep -c "^UID:$uid"$'\r'"\$" out.vcf)" = 1 ] || fail "$what: UID $uid is not in the export once"
        [ "$(grep -c "^EMAIL:$uid@example.org" out.vcf)" = 1 ] || fail "$what: the e-mail of $uid is not in the export once"
    done
}

# The import of q50 makes four renames (the new book, its NAME~, the bodies, the index):
# each is a kill, and a run past the last one is not killed.
kills=0
for when in 1 2 3 4 5 6; do
    rm -f B.dat B.dat~ B.dat.cards B.dat.bodies
    "$kov" --import base.vcf B.dat >/dev/null || fail "the first import failed"
    # LeakSanitizer cannot work under ptrace: a sanitized build checks no leaks while traced.
    (ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
        strace -f -o /dev/null -e trace=rename -e inject=rename:signal=KILL:when=$when \
        "$kov" --import q50.vcf B.dat) >out 2>err
    status=$?
    if [ "$status" = 137 ]; then
        [ "$kills" = $((when - 1)) ] || fail "the import was killed at rename $when but not at an earlier one"
        kills=$when
    else
        [ "$status" = 0 ] || fail "the import ended with status $status: $(cat err)"
    fi
    # Killed once the book was saved, its cards are found beside it without a rerun.
    "$kov" --export csv B.dat >out.csv 2>err || fail "an export after a kill at rename $when: $(cat err)"
    [ "$(wc -l <out.csv)" = 56 ] && check_whole B.dat "an export after a kill at rename $when"
    "$kov" --import q50.vcf B.dat >out 2>err || fail "rerun after a kill at rename $when: status $?: $(cat err)"
    case $(tail -1 out) in
        "50 added, 0 shortened, 0 left out" | "0 added, 0 shortened, 0 left out"* ) ;;
        *) fail "rerun after a kill at rename $when said: $(tail -1 out)" ;;
    esac
    check_whole B.dat "a kill at rename $when, then a rerun"
    "$kov" --import q50.vcf B.dat >out 2>err || fail "a third run after a kill at rename $when: $(cat err)"
    [ "$(cat out)" = "0 added, 0 shortened, 0 left out" ] || fail "a third run after a kill at rename $when said: $(cat out)"
done

[ "$kills" -ge 3 ] || fail "the import was killed at only $kills renames"

# Links at the names beside the book.
for name in B.dat.cards B.dat.bodies; do
    for kind in symbolic-book symbolic-backup hard; do
        rm -f B.dat B.dat~ B.dat.cards B.dat.bodies
        "$kov" --import base.vcf B.dat >/dev/null || fail "the first import failed"
        "$kov" --export csv B.dat >/dev/null
        cp B.dat B.dat~
        rm -f "$name"
        case $kind in
            symbolic-book) ln -s B.dat "$name" ;;
            symbolic-backup) ln -s "$dir/B.dat~" "$name" ;;
            hard) ln B.dat "$name" ;;
        esac
        cp B.dat~ backup.before
        "$kov" --import q50.vcf B.dat >out 2>err
        status=$?
        head -c 6 B.dat | grep -q '^ *55 ' || fail "$kind link at $name: the book is no longer the book: $(head -c 40 B.dat)"
        "$kov" --export csv B.dat >/dev/null 2>&1
        [ "$(grep -c . < <("$kov" --export csv B.dat 2>/dev/null))" = 56 ] || fail "$kind link at $name: the book lost people"
        if [ "$kind" = hard ]; then
            [ "$status" = 0 ] || fail "hard link at $name: status $status: $(cat err)"
            [ B.dat -ef "$name" ] && fail "hard link at $name: still the book"
            # The cards of the first import were where the link now is: those of q50 are kept.
            check_whole B.dat "a hard link at $name" q-{1..50}
        else
            [ "$status" = 1 ] || fail "$kind link at $name: status $status"
            grep -q "could not be saved (it is a symbolic link to the book or its backup copy)" err ||
                fail "$kind link at $name: $(cat err)"
            [ -L "$name" ] || fail "$kind link at $name: the link was replaced"
            [ "$kind" = symbolic-backup ] && { cmp -s B.dat~ "$dir/B.dat~" || fail "NAME~ changed"; }
        fi
    done
done

# A second user whose book stands in root's directory: kov makes no file there.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    user=65534
    mkdir -p shared state && chown "$user:$user" state
    rm -f shared/B.dat*
    "$kov" --import base.vcf shared/B.dat >/dev/null || fail "the first import failed"
    chown "$user:$user" shared/B.dat shared/B.dat.cards shared/B.dat.bodies
    cp shared/B.dat.cards index.before
    as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups --)
    XDG_STATE_HOME=$dir/state "${as_user[@]}" "$kov" --import q50.vcf shared/B.dat >out 2>err
    status=$?
    [ "$status" = 1 ] || fail "no new file beside the book: status $status: $(cat err)"
    grep -q "^kov: shared/B.dat.bodies: the UIDs and cards kept beside the book could not be saved (creating a temporary file beside it: Permission denied); the next run matches the entries to them again$" err ||
        fail "no new file beside the book: $(cat err)"
    grep -q "^50 added" out || fail "no new file beside the book: the book was not saved: $(cat out)"
    cmp -s index.before shared/B.dat.cards || fail "the side file changed"
    ls -a shared | grep -q '\.new-' && fail "a temporary file was left: $(ls -a shared)"
fi
echo "PASS"
