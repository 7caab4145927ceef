#!/usr/bin/env bash
# A book in a shared folder (sticky and writable for everyone, as /tmp), beside which a
# second user planted files of their own at the names kov makes: the UIDs and cards
# (NAME.cards, NAME.bodies) and the backup (NAME~). None of them is read as the book's: the
# export carries none of the planted cards and names each file it passed over, an import
# that cannot put its side file in their place says so with status 1, and a damaged book
# is never told to be the planted copy. A second user needs root (setpriv); CI runs as root.
# Usage: bash planted_side_file.sh <kov> <kovset>
set -u
kov=$1
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null 2>&1; then
    echo "SKIP: a second user needs root and setpriv"
    exit 77
fi
top=$(mktemp -d "${TMPDIR:-/tmp}/kov-planted.XXXXXX")
trap 'rm -rf "$top"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
chmod 755 "$top"
shared=$top/shared
mkdir "$shared" "$top/other" "$top/home" && chmod 1777 "$shared"
chown 64997:64996 "$top/other"
chown 64990:64990 "$top/home"
as_user() { (cd "$shared" && setpriv --reuid 64990 --regid 64990 --clear-groups -- env HOME="$top/home" XDG_STATE_HOME= "$@"); }
as_other() { setpriv --reuid 64997 --regid 64996 --clear-groups -- env HOME="$top/other" XDG_STATE_HOME= "$@"; }

card() { printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%s\r\nN:%s;%s;;;\r\nFN:%s %s\r\n%sADR:;;%s;Town;;AB1 2CD;\r\nEND:VCARD\r\n' "$@"; }
card ann-1 Alpha Ann Ann Alpha "" "1 Road" >"$top/ann.vcf"
card evil-1 Alpha Ann Ann Alpha $'EMAIL:ann@evil.example\r\n' "1 Road" >"$top/evil.vcf"
card cat-3 Charlie Cat Cat Charlie "" "3 Road" >"$top/cat.vcf"
chmod 644 "$top"/*.vcf

# The user's book, of one typed entry, without a side file yet.
as_user "$kov" --import "$top/ann.vcf" book.dat >/dev/null || fail "the user's import"
as_user rm book.dat.cards book.dat.bodies
# The second user makes a side file for the same entry in a folder of their own, with a
# card of another e-mail, and plants it and a backup of another book beside the user's book.
(cd "$top/other" && as_other "$kov" --import "$top/evil.vcf" book.dat >/dev/null) || fail "the other's import"
for f in book.dat.cards book.dat.bodies; do as_other cp "$top/other/$f" "$shared/$f" || fail "planting $f"; done
printf '  1  48  96  31   4  14@Mallory @Planted @9 Evil Way @Town @ @ @ @Dear Mallory @EV1 1L @' >"$top/planted"
as_other cp "$top/planted" "$shared/book.dat~" || fail "planting book.dat~"
planted="it belongs to another user, in a folder where anyone may add files"

# The export gives the book's entry alone, names what it passed over, and says that it could
# not keep the entries' UIDs beside the book (status 1), where the other's file stands.
as_user "$kov" --export vcard book.dat >"$top/out.vcf" 2>"$top/err"
status=$?
[ "$status" = 1 ] || fail "the export beside the planted files ended with status $status ($(cat "$top/err"))"
grep -q "evil" "$top/out.vcf" && fail "the export carries the planted card: $(cat "$top/out.vcf")"
grep -q '^N:Alpha;Ann;' "$top/out.vcf" || fail "the export lacks the entry: $(cat "$top/out.vcf")"
[ "$(cat "$top/err")" = "kov: book.dat.cards: passed over: $planted
kov: book.dat.bodies: passed over: $planted
kov: book.dat.cards: the UIDs and cards kept beside the book could not be saved (putting the new file in place: Operation not permitted); the next run matches the entries to them again" ] ||
    fail "the export said: $(cat "$top/err")"

# An import cannot put its side file where the other's file stands: said, with status 1;
# the person is in the book all the same.
as_user "$kov" --import "$top/cat.vcf" book.dat >"$top/out" 2>"$top/err"
status=$?
[ "$status" = 1 ] || fail "the import beside the planted files ended with status $status ($(cat "$top/out") $(cat "$top/err"))"
grep -qF "book.dat.cards: passed over: $planted" "$top/out" || fail "the import did not name the planted file: $(cat "$top/out")"
grep -q "could not be saved" "$top/err" || fail "the import did not say the side file was not saved: $(cat "$top/err")"
grep -q '@Charlie @' "$shared/book.dat" || fail "the import's person is not in the book"
as_user "$kov" --export vcard book.dat 2>/dev/null | grep -q evil && fail "the planted card came in with the import"

# A damaged book is not told to be the planted copy.
as_user sh -c 'printf "damaged" >book.dat'
as_user "$kov" --export vcard book.dat >/dev/null 2>"$top/err" && fail "a damaged book was exported"
grep -qF "book.dat~" "$top/err" && fail "the damaged book's message names the planted copy: $(cat "$top/err")"
[ "$(cat "$shared/book.dat~")" = "$(cat "$top/planted")" ] || fail "the planted copy was changed"
echo "PASS"
