#!/usr/bin/env bash
# Files that are not files: a FIFO, a directory and a device among a vdir's cards, and a FIFO
# where the side file stands. Every command-line mode ends at once, names what it passed
# over and leaves it as it is; a name the user gives may still be a pipe (/dev/stdin). A vdir
# export killed before its rename leaves a temporary card file, which the next export
# removes. Each command runs under `timeout`, so that a hang fails the test instead of
# stopping it.
# Usage: bash not_files.sh <kov> <kovset>
set -u
kov=$1
sheet_program=$(dirname "$kov")/kov-sheet
dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-not-files.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$dir" || exit 1
# Ten seconds for what takes a few hundredths: a run that waits on a FIFO never ends.
run() { timeout 10 "$@"; }

card() { printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%s\r\nN:%s;%s;;;\r\nFN:%s %s\r\nADR:;;%s;Town;;AB1 2CD;\r\nEND:VCARD\r\n' "$@"; }
mkdir v
card ann-1 Alpha Ann Ann Alpha "1 Road" >v/a.vcf
card bob-2 Bravo Bob Bob Bravo "2 Road" >v/b.vcf
mkfifo v/x.vcf
mkdir v/d.vcf
ln -s /dev/zero v/z.vcf
passed_over="d.vcf: passed over: it is a directory, not a file
x.vcf: passed over: it is a named pipe (FIFO), not a file
z.vcf: passed over: it is a character device, not a file"

# A book of one typed entry, whose card every export into a folder writes.
printf '  1  48  96  31   4  14@Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @' >typed.dat
cp typed.dat book.dat
run "$kov" --import v book.dat >out 2>err || fail "import of the vdir: status $? ($(cat err))"
[ "$(cat out)" = "$passed_over
2 added, 0 shortened, 0 left out" ] || fail "import of the vdir said: $(cat out)"

run "$kov" --export vdir v book.dat >out 2>err || fail "export to the vdir: status $? ($(cat err))"
[ "$(cat out)" = "$passed_over
1 written, 0 removed" ] || fail "export to the vdir said: $(cat out)"
[ -p v/x.vcf ] && [ -d v/d.vcf ] && [ -L v/z.vcf ] || fail "what the export passed over was changed"
grep -q "^N:Smith;Mr. J.;" v/*.vcf 2>/dev/null || fail "the new card was not written"

if [ -x "$sheet_program" ]; then
    KOV_SHEET_PROGRAM=$sheet_program run "$kov" --labels L7160 -o labels.pdf v >out 2>err || fail "labels of the vdir: status $? ($(cat err))"
    [ "$(cat err)" = "kov: v/d.vcf: passed over: it is a directory, not a file
kov: v/x.vcf: passed over: it is a named pipe (FIFO), not a file
kov: v/z.vcf: passed over: it is a character device, not a file
kov: 3 labels on 1 sheet; written to labels.pdf" ] || fail "labels of the vdir said: $(cat err)"
fi

# A FIFO at the side file: each mode ends at once and names it; what saves the side file
# puts it in the FIFO's place by a rename, as it replaces whatever stands at that name.
cp typed.dat other.dat
mkfifo other.dat.cards
fifo_line="other.dat.cards: passed over: it is a named pipe (FIFO), not a file"
run "$kov" --export vcard other.dat >out 2>err || fail "export beside a FIFO: status $? ($(cat err))"
grep -q "^N:Smith;Mr. J.;" out || fail "export beside a FIFO: $(cat out)"
grep -qxF "kov: $fifo_line" err || fail "export beside a FIFO did not name it: $(cat err)"
rm -f other.dat.cards && mkfifo other.dat.cards
if [ -x "$sheet_program" ]; then
    # --category reads the cards beside the book: a FIFO there is named, before the run says
    # that it chose nobody (as are a vdir's files that are no files).
    KOV_SHEET_PROGRAM=$sheet_program run "$kov" --labels L7160 --category Friends -o c.pdf other.dat >out 2>err &&
        fail "a category beside a FIFO: status 0"
    [ "$(cat err)" = "kov: $fifo_line
kov: other.dat holds nobody that --category \"Friends\" chooses" ] || fail "a category beside a FIFO said: $(cat err)"
    KOV_SHEET_PROGRAM=$sheet_program run "$kov" --labels L7160 --category Friends -o c.pdf v >out 2>err &&
        fail "a category of the vdir: status 0"
    [ "$(cat err)" = "kov: v/d.vcf: passed over: it is a directory, not a file
kov: v/x.vcf: passed over: it is a named pipe (FIFO), not a file
kov: v/z.vcf: passed over: it is a character device, not a file
kov: v holds nobody that --category \"Friends\" chooses" ] || fail "a category of the vdir said: $(cat err)"
fi
rm -f other.dat.cards && mkfifo other.dat.cards
mkdir w
run "$kov" --export vdir w other.dat >out 2>err || fail "vdir export beside a FIFO: status $? ($(cat err))"
grep -q "^N:Smith;Mr. J.;" w/*.vcf 2>/dev/null || fail "vdir export beside a FIFO wrote no card: $(cat out err)"
grep -qxF "$fifo_line" out || fail "vdir export beside a FIFO did not name it: $(cat out)"
rm -f other.dat.cards && mkfifo other.dat.cards
card cat-3 Charlie Cat Cat Charlie "3 Road" >c.vcf
run "$kov" --import c.vcf other.dat >out 2>err || fail "import beside a FIFO: status $? ($(cat err))"
[ "$(cat out)" = "$fifo_line
1 added, 0 shortened, 0 left out" ] || fail "import beside a FIFO said: $(cat out)"
[ -f other.dat.cards ] || fail "the import did not save the side file in the FIFO's place"

# A name the user gives is read as it comes, a pipe too.
card dan-4 Delta Dan Dan Delta "4 Road" | run "$kov" --import /dev/stdin book.dat >out 2>err ||
    fail "import from /dev/stdin: status $? ($(cat err))"
[ "$(cat out)" = "1 added, 0 shortened, 0 left out" ] || fail "import from /dev/stdin said: $(cat out)"

# A vdir export killed between writing a card and renaming it into place: the temporary
# file it left is removed by the next export, and the card is written then.
if command -v strace >/dev/null; then
    mkdir k
    (strace -f -o /dev/null -e trace=rename -e inject=rename:signal=KILL "$kov" --export vdir k typed.dat >/dev/null 2>&1; true) 2>/dev/null
    left=$(find k -name '.*.vcf.new-*' | wc -l)
    [ "$left" = 1 ] || fail "the killed export left $left temporary files, not one: $(ls -a k)"
    [ -z "$(find k -name '*.vcf')" ] || fail "the killed export put a card in place"
    run "$kov" --export vdir k typed.dat >out 2>err || fail "export after the kill: status $? ($(cat err))"
    [ "$(ls -A k | grep -c .)" = 1 ] || fail "after the next export the folder holds: $(ls -A k)"
    grep -q "^N:Smith;Mr. J.;" k/*.vcf 2>/dev/null || fail "the card of the killed export was not written"
fi
echo "PASS"
