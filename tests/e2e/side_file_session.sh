#!/usr/bin/env bash
# A session's save of a book with a side file, killed at each of its renames (strace
# delivers SIGKILL at the Nth rename: the book, its NAME~, the side file's index): the book
# is the old one or the new one, never less, and the export after it carries every other
# entry's card with its UID and e-mail, the deleted person gone. The bodies file, which a
# session never rewrites, is the same file throughout. Needs tmux and strace.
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

kills=0
for when in 1 2 3 4 5; do
    rm -f B.dat B.dat~ B.dat.cards B.dat.bodies
    "$kov" --import people.vcf B.dat >/dev/null || tt_fail "the import failed"
    bodies=$(stat -c %i B.dat.bodies)
    # LeakSanitizer cannot work under ptrace: a sanitized build checks no leaks while traced.
    tt_start -C "$dir" -e "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" -- strace -f -o /dev/null -e trace=rename -e inject=rename:signal=KILL:when=$when "$kov" B.dat
    tt_wait_for "B.dat has 9 entries" || tt_fail "the session did not start"
    tt_keys DC   # Person1, the first of the list, goes
    tt_wait_for "B.dat has 8 entries" || tt_fail "Del deleted nothing"
    tt_keys Escape
    status=$(tt_wait_exit) || tt_fail "the save did not end (kill at rename $when)"
    if [ "$status" = 137 ]; then
        [ "$kills" = $((when - 1)) ] || tt_fail "killed at rename $when but not at an earlier one"
        kills=$when
    else
        [ "$status" = 0 ] || tt_fail "the session ended with status $status"
    fi
    [ "$(stat -c %i B.dat.bodies)" = "$bodies" ] || tt_fail "the session's save rewrote the bodies (kill at rename $when)"
    "$kov" --export vcard B.dat >out.vcf 2>err || tt_fail "the export after a kill at rename $when: $(cat err)"
    people=$(grep -c '^BEGIN:VCARD' out.vcf)
    case $people in
        9) first=1 ;;   # the book as it was
        8) first=2 ;;   # the book as saved
        *) tt_fail "$people people after a kill at rename $when" ;;
    esac
    for i in $(seq "$first" 9); do
        [ "$(grep -c "^UID:p-$i"$'\r'"\$" out.vcf)" = 1 ] || tt_fail "kill at rename $when: UID p-$i is not in the export once"
        [ "$(grep -c "^EMAIL:p-$i@example.org" out.vcf)" = 1 ] || tt_fail "kill at rename $when: the e-mail of p-$i is not there"
    done
done
[ "$kills" -ge 3 ] || tt_fail "the save was killed at only $kills renames"
echo "PASS"
