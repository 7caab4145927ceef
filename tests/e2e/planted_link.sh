#!/usr/bin/env bash
# F8 in a shared directory (sticky and writable for everyone, as /tmp): a KOVBASE.TXT link
# that a second user planted there is left alone and its target unchanged, with the reason
# below the message; the user's own link there is followed. The same for the file kept
# beside the book (NAME.cards) that an export writes. A second user needs root
# (setpriv); CI runs as root.
set -u
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null 2>&1; then
    echo "SKIP: a second user needs root and setpriv"
    exit 77
fi

top=$(mktemp -d "${TMPDIR:-/tmp}/kov-links.XXXXXX")
trap 'tt_cleanup; rm -rf "$top"' EXIT
chmod 755 "$top"
shared=$top/shared
mkdir "$shared" && chmod 1777 "$shared"
as_other() { setpriv --reuid 64997 --regid 64996 --clear-groups -- "$@"; }

{
    printf '%3d %3d %3d %3d %3d %3d@' 1 48 96 31 4 14
    printf 'Anna @Smith @1 High St @Townsville @ @ @555 1234 @Dear Anna @AB1 2CD @'
} >"$shared/book.dat"
printf 'precious\n' >"$top/victim"
as_other ln -s "$top/victim" "$shared/KOVBASE.TXT" || tt_fail "the second user could not plant the link"

tt_start -C "$shared" -- "$kov" book.dat
tt_wait_for "Smith" || tt_fail "no list"
tt_keys F8
tt_wait_for "File KOVBASE.TXT cannot be overwritten" || tt_fail "the planted link was not refused"
# The box's texts start at row 8, column 17: the message below that, the reason, the key prompt.
tt_row 9 | grep -qF "│  File KOVBASE.TXT cannot be overwritten   │" || tt_fail "message out of place"
tt_row 10 | grep -qF "│  It is a symbolic link another user made. │" || tt_fail "no reason below the message"
tt_row 11 | grep -qF "│  Press any key      " || tt_fail "no key prompt below the reason"
tt_keys Enter
tt_wait_gone "Press any key" || tt_fail "the box stayed"
[ "$(cat "$top/victim")" = precious ] || tt_fail "the victim was written: $(cat "$top/victim")"
[ -L "$shared/KOVBASE.TXT" ] || tt_fail "the planted link was touched"

# The user's own link at the same name is followed, as before.
rm "$shared/KOVBASE.TXT"
ln -s "$top/mine.txt" "$shared/KOVBASE.TXT"
tt_keys F8
for _ in $(seq 50); do [ -s "$top/mine.txt" ] && break; sleep 0.1; done
printf '~Anna ~,~Smith ~,~1 High St ~,~Townsville ~,~ ~,~ ~,~AB1 2CD ~,~555 1234 ~,~Dear Anna ~\r\n' >"$top/mine.expected"
cmp -s "$top/mine.txt" "$top/mine.expected" || tt_fail "the user's own link was not followed"
tt_capture | grep -qF "cannot be overwritten" && tt_fail "the user's own link was refused"
tt_keys Escape
status=$(tt_wait_exit) || tt_fail "kov did not end"
[ "$status" = 0 ] || tt_fail "status $status"
[ "$(cat "$top/victim")" = precious ] || tt_fail "the victim changed at the end"

# The file of UIDs beside the book, which the export makes: the same rule.
as_other ln -s "$top/victim" "$shared/book.dat.cards" || tt_fail "the second user could not plant the second link"
(cd "$shared" && "$kov" --export vcard book.dat >"$top/book.vcf" 2>/dev/null)
grep -q "FN:Anna Smith" "$top/book.vcf" || tt_fail "the export did not come out"
[ "$(cat "$top/victim")" = precious ] || tt_fail "the export wrote the victim: $(cat "$top/victim")"
[ -L "$shared/book.dat.cards" ] || tt_fail "the planted side-file link was touched"
exit 0
