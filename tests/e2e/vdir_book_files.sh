#!/usr/bin/env bash
# The vdir export never writes or removes one of the files kov keeps for the book, by any
# name or link: a book kept inside the folder under the name its entry's card would get
# leaves the card another name; a card file that is a link to the book's file of cards is
# not written through (the export names it and ends with status 1), and neither is a link
# to the book or its backup.
# Usage: bash vdir_book_files.sh <kov> <kovset>
set -u
kov=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-vdir-book-files.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$dir" || exit 1
export XDG_STATE_HOME=$dir/state HOME=$dir

card() { printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%s\r\nN:%s;%s;;;\r\nFN:%s %s\r\nADR:;;%s;Town;;AB1 2CD;\r\nEND:VCARD\r\n' "$@"; }
card ann-1 Alpha Ann Ann Alpha "1 Road" >ann.vcf
# The book's files as they are now, to compare with after each export.
keep() { for f in "$@"; do cp "$f" "$f.before"; done; }
same() { for f in "$@"; do cmp -s "$f" "$f.before" || fail "$1: $f was changed"; done; }

# 1. The book inside the folder, named as its entry's card would be.
mkdir v1
"$kov" --import ann.vcf v1/ann-1.vcf >/dev/null || fail "import into v1/ann-1.vcf"
keep v1/ann-1.vcf v1/ann-1.vcf.cards v1/ann-1.vcf.bodies
"$kov" --export vdir v1 v1/ann-1.vcf >out 2>err || fail "export beside the book in the folder: status $? ($(cat err))"
[ "$(cat out)" = "1 written, 0 removed" ] || fail "export beside the book in the folder said: $(cat out) $(cat err)"
same v1/ann-1.vcf
grep -q '^UID:ann-1' v1/ann-1-2.vcf || fail "the card is not in v1/ann-1-2.vcf"

# 2. A card file in the folder that is a link to one of the book's files. The book's file of
# cards holds Ann's card alone, so that it reads as her card: changed in kov since, it is not
# written through. The others read as no card: hers goes in under another name.
for target in book.dat.bodies book.dat.cards book.dat book.dat~; do
    rm -rf v2 book.dat*
    mkdir v2
    "$kov" --import ann.vcf book.dat >/dev/null || fail "import into book.dat"
    cp book.dat book.dat~
    ln -s "../$target" v2/ann-1.vcf
    # Ann's address changed in the book since her card was read.
    sed -i 's/1 Road/9 Road/' book.dat
    keep book.dat book.dat~ book.dat.bodies
    "$kov" --export vdir v2 book.dat >out 2>err
    status=$?
    if [ "$target" = book.dat.bodies ]; then
        [ "$status" = 1 ] || fail "$target: the export through a link to it ended with status $status ($(cat out) $(cat err))"
        [ "$(cat err)" = "kov: v2/ann-1.vcf was not written: it is the address book's file of UIDs and cards" ] ||
            fail "$target: the export said: $(cat err)"
        [ "$(cat out)" = "0 written, 0 removed" ] || fail "$target: the export's report: $(cat out)"
    else
        [ "$status" = 0 ] || fail "$target: the export beside a link to it ended with status $status ($(cat err))"
        grep -q '^ADR:;;9 Road;' v2/ann-1-2.vcf || fail "$target: Ann's card is not in v2/ann-1-2.vcf"
    fi
    [ -L v2/ann-1.vcf ] || fail "$target: the link was replaced"
    # The export writes none of the book's files but its side files, by their own renames.
    same book.dat book.dat~
    [ "$target" = book.dat.bodies ] && same book.dat.bodies
done

echo "PASS"
