#!/usr/bin/env bash
# Books of long names and deep paths: the files kov makes from the book's name (NAME~, the
# side files, the temporary names, the copy in the state directory whose name is the book's
# whole path) stay within the system's 255 bytes a name, so that a book of a 255-byte name,
# or deep in folders, saves, keeps its copy, and is found again by the next run. A name that
# fits is the name earlier versions made.
# Usage: bash long_names.sh <kov> <kovset>
set -u
kov=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-long-names.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$dir" || exit 1
export XDG_STATE_HOME=$dir/state HOME=$dir
state=$XDG_STATE_HOME/kov

card() { printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%s\r\nN:%s;%s;;;\r\nFN:%s %s\r\nEMAIL:%s@example.org\r\nADR:;;%s;Town;;AB1 2CD;\r\nEND:VCARD\r\n' "$@"; }
card ann-1 Alpha Ann Ann Alpha ann "1 Road" >"$dir/ann.vcf"
card bob-2 Bravo Bob Bob Bravo bob "2 Road" >"$dir/bob.vcf"
long() { printf "%${1}s" "" | tr ' ' "$2"; }
# Every name in the folders given is at most 255 bytes.
fits() { find "$@" -mindepth 1 -maxdepth 1 -printf '%f\n' | awk -v w="$*" 'length($0) > 255 { print "FAIL: " w ": " length($0) " bytes: " $0; bad = 1 } END { exit bad }'; }
# Both people in the export, each with the UID and e-mail of their card.
whole() {
    "$kov" --export vcard "$1" >out.vcf 2>err || fail "$2: the export: $(cat err)"
    [ "$(grep -c '^BEGIN:VCARD' out.vcf)" = 2 ] && grep -q '^UID:ann-1' out.vcf && grep -q '^UID:bob-2' out.vcf &&
        grep -q '^EMAIL:bob@example.org' out.vcf || fail "$2: the export lacks a person: $(cat out.vcf)"
}

# A book whose own name is as long as a name may be, and a few just shorter.
for n in 233 240 250 255; do
    mkdir "$dir/n$n" && cd "$dir/n$n" || exit 1
    book=$(long "$n" a)
    "$kov" --import ../ann.vcf "$book" >out 2>err || fail "$n: the first import: status $? ($(cat err))"
    "$kov" --import ../bob.vcf "$book" >out 2>err || fail "$n: the second import: status $? ($(cat err))"
    [ "$(cat out)" = "1 added, 0 shortened, 0 left out" ] || fail "$n: the second import said: $(cat out) $(cat err)"
    fits .
    [ "$(find . -name "$(long 200 a)*~" | wc -l)" = 1 ] || fail "$n: no copy of the book as it was beside it"
    [ "$(find . -name "$(long 200 a)*.cards" | wc -l)" = 1 ] || fail "$n: no side file"
    whole "$book" "$n"
    cd "$dir" || exit 1
done
# A name that fits keeps the name every version made.
[ -f "n233/$(long 233 a)~" ] && [ -f "n233/$(long 233 a).cards" ] || fail "233: NAME~ or NAME.cards is not there"

# A book deep in folders, with a second name (so that its saves rewrite it in place) and a
# directory where its copy would go beside it: the copy goes to the state directory, under
# its whole path as one name, and a damaged book's next run names it.
deep=$dir/$(long 100 d)/$(long 100 e)/$(long 100 f)
mkdir -p "$deep" && cd "$deep" || exit 1
"$kov" --import "$dir/ann.vcf" book.dat >/dev/null 2>err || fail "deep: the first import: $(cat err)"
ln book.dat second-name
mkdir book.dat~
"$kov" --import "$dir/bob.vcf" book.dat >out 2>err || fail "deep: the second import: status $? ($(cat out) $(cat err))"
fits "$state"
copies=$(find "$state" -name '%*~' | wc -l)
[ "$copies" = 1 ] || fail "deep: $copies copies in the state directory"
grep -q '@Alpha @' "$state"/%*~ || fail "deep: the copy is not the book as it was"
whole book.dat deep
printf 'not a book' >book.dat
"$kov" --export vcard book.dat >out 2>err && fail "deep: a damaged book was exported"
grep -qF "$state/%" err || fail "deep: the damaged book's message names no copy: $(cat err)"
echo "PASS"
