#!/usr/bin/env bash
# Where kov --labels may write, and what its messages show. The PDF never goes onto the
# file the labels are read from, nor, for a book, onto its NAME~ (beside it or in the state
# directory) or its file of UIDs and cards, by any name or link: status 1, the reason, and
# every file as it was; no more does an export's standard output. Names from the command line are shown with their controls escaped;
# an output that cannot be opened says the system's reason. The command-line modes take a
# book path of any length the system takes.
# Usage: bash labels_outputs.sh <kov> <kovset>
set -u
kov=$1
[ -x "$(dirname "$kov")/kov-sheet" ] || { echo "SKIP: kov-sheet is not built (apt-get install libcairo2-dev)"; exit 77; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-labels-outputs.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$dir" || exit 1
export XDG_STATE_HOME=$dir/state HOME=$dir

printf '  2  48  96  31   4  14@Anna @Smith @1 High St @Townsville @ @ @555 1234 @Dear Anna @AB1 2CD @Bo @Lee @2 Low Rd @Leeds @ @ @555 9876 @Dear Bo @LS1 1AA @' >book.dat
printf '  0  48  96  31   4  14@' >book.dat~
"$kov" --export csv book.dat >/dev/null || fail "the export that makes the side file failed"
[ -s book.dat.cards ] || fail "no side file"
state_copy=$XDG_STATE_HOME/kov/$(printf '%s' "$dir/book.dat" | tr / %)~
mkdir -p "$XDG_STATE_HOME/kov"
cp book.dat "$state_copy"
ln -s book.dat link
ln book.dat hard
ln -s book.dat.cards cards-link
ln book.dat.cards cards-hard
ln -s book.dat~ backup-link
for f in book.dat book.dat~ book.dat.cards "$state_copy"; do cp "$f" "$f.before"; done
unchanged() {
    for f in book.dat book.dat~ book.dat.cards "$state_copy"; do
        cmp -s "$f" "$f.before" || fail "$1: $f changed"
    done
}

book="it is the address book itself"
backup="it is the address book's backup copy"
cards="it is the address book's file of UIDs and cards"
while IFS='|' read -r output reason; do
    "$kov" --labels L7160 -o "$output" book.dat >out 2>err && fail "-o $output: status 0"
    [ "$(cat err)" = "kov: $output is not written: $reason; nothing was printed" ] || fail "-o $output said: $(cat err)"
    unchanged "-o $output"
done <<EOF_CASES
book.dat|$book
./book.dat|$book
link|$book
hard|$book
/proc/self/cwd/book.dat|$book
$dir/sub/../book.dat|$book
book.dat~|$backup
backup-link|$backup
$state_copy|$backup
book.dat.cards|$cards
cards-link|$cards
cards-hard|$cards
book.dat.bodies|$cards
EOF_CASES
# The book by a link is guarded as the book: its side file is the link's NAME.cards.
"$kov" --labels L7160 -o book.dat link >/dev/null 2>err && fail "-o book.dat of the link: status 0"
unchanged "-o book.dat of the link"
# The standard output appended to the book.
"$kov" --labels L7160 -o - book.dat >>book.dat 2>err && fail "-o - >> book.dat: status 0"
[ "$(cat err)" = "kov: the standard output is not written: $book; nothing was printed" ] || fail "-o - >> book.dat said: $(cat err)"
unchanged "-o - >> book.dat"
# The exports' standard output appended to the book's copy or its side file.
for kept in book.dat~ book.dat.cards; do
    "$kov" --export csv book.dat >>"$kept" 2>err && fail "--export csv >> $kept: status 0"
    grep -q "^kov: the standard output is $kept: it is the address book's " err || fail "--export csv >> $kept said: $(cat err)"
    unchanged "--export csv >> $kept"
done
# A card file read is no output either; another file is.
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:Alpha;Ann;;;\r\nADR:;;1 Road;Town;;AB1;\r\nEND:VCARD\r\n' >people.vcf
cp people.vcf people.before
"$kov" --labels L7160 -o people.vcf people.vcf >out 2>err && fail "-o people.vcf people.vcf: status 0"
[ "$(cat err)" = "kov: people.vcf is not written: it is the file the labels are read from; nothing was printed" ] ||
    fail "-o people.vcf said: $(cat err)"
cmp -s people.vcf people.before || fail "the card file read was written"
# Envelopes and the files of --repeat and --from are guarded the same way.
"$kov" --envelopes DL -o book.dat~ book.dat >out 2>err && fail "envelopes -o book.dat~: status 0"
[ "$(cat err)" = "kov: book.dat~ is not written: $backup; nothing was printed" ] || fail "envelopes -o book.dat~ said: $(cat err)"
printf 'Ann Alpha\n1 Road\n' >sender.txt
cp sender.txt sender.before
"$kov" --envelopes DL --from sender.txt -o sender.txt book.dat >out 2>err && fail "envelopes -o the sender's file: status 0"
[ "$(cat err)" = "kov: sender.txt is not written: it is the file the labels are read from; nothing was printed" ] ||
    fail "envelopes -o the sender's file said: $(cat err)"
"$kov" --labels L7160 --repeat sender.txt -o sender.txt >out 2>err && fail "--repeat FILE -o FILE: status 0"
cmp -s sender.txt sender.before || fail "the sender's file was written"
unchanged "envelopes"
"$kov" --labels L7160 -o labels.pdf book.dat >out 2>err || fail "labels to labels.pdf: status $? ($(cat err))"
[ "$(head -c 5 labels.pdf)" = "%PDF-" ] || fail "labels.pdf is no PDF"

# Names and codes from the command line are shown with their controls escaped.
"$kov" --labels $'L\e[2J' book.dat >out 2>err && fail "an unknown sheet: status 0"
[ "$(cat err)" = 'kov: no sheet is called L\u001B[2J (kov --sheets lists them)' ] || fail "an unknown sheet said: $(cat err)"
"$kov" --labels L7160 -o $'x\e]0;t\a.pdf' book.dat >out 2>err || fail "labels to a name with controls: status $?"
[ "$(cat err)" = 'kov: 2 labels on 1 sheet; written to x\u001B]0;t\u0007.pdf' ] || fail "the output's name was not escaped: $(cat err)"
# An output that cannot be opened says why, as the system says it.
"$kov" --labels L7160 -o /nonexistent/x.pdf book.dat >out 2>err && fail "-o /nonexistent/x.pdf: status 0"
[ "$(cat err)" = "kov: the PDF could not be made: /nonexistent/x.pdf: No such file or directory" ] ||
    fail "-o /nonexistent/x.pdf said: $(cat err)"
# A helper that fails without a word is named.
KOV_SHEET_PROGRAM=/bin/false "$kov" --labels L7160 -o y.pdf book.dat >out 2>err && fail "a failing helper: status 0"
[ "$(cat err)" = "kov: /bin/false ended with status 1 without saying why" ] || fail "a helper that failed without a word: $(cat err)"
KOV_SHEET_PROGRAM=$dir/missing "$kov" --labels L7160 -o y.pdf book.dat >out 2>err
[ $? = 127 ] || fail "a missing helper: status not 127"
[ "$(cat err)" = "kov: $dir/missing cannot be run: No such file or directory" ] || fail "a missing helper said: $(cat err)"
# A PDF cut short (a file-size limit here, a full disk alike) is said with the system's
# reason and not left behind to pass for the labels: the file removed, or emptied through a
# link to it; a device is left as it is.
(ulimit -f 4; "$kov" --labels L7160 -o cut.pdf book.dat >out 2>err) && fail "a PDF over the file-size limit: status 0"
[ "$(cat err)" = "kov: the PDF could not be made: cut.pdf could not be written: File too large; the part written is removed" ] ||
    fail "a PDF over the file-size limit said: $(cat err)"
[ ! -e cut.pdf ] || fail "the part written of cut.pdf is left"
echo "an older PDF" >older.pdf
ln -s older.pdf cut-link.pdf
(ulimit -f 4; "$kov" --labels L7160 -o cut-link.pdf book.dat >out 2>err) && fail "a PDF through a link over the limit: status 0"
[ -L cut-link.pdf ] && [ -f older.pdf ] && [ ! -s older.pdf ] || fail "the part written through the link is left"
"$kov" --labels L7160 -o /dev/full book.dat >out 2>err && fail "-o /dev/full: status 0"
[ "$(cat err)" = "kov: the PDF could not be made: /dev/full could not be written: No space left on device" ] ||
    fail "-o /dev/full said: $(cat err)"
[ -c /dev/full ] || fail "/dev/full is gone"
# A standard output that cannot take the PDF: the reason, status 1, and no word of labels
# made; one that takes it ends with them.
"$kov" --labels L7160 -o - book.dat >/dev/full 2>err && fail "-o - >/dev/full: status 0"
[ "$(cat err)" = "kov: the standard output cannot be written: No space left on device" ] ||
    fail "-o - >/dev/full said: $(cat err)"
"$kov" --labels L7160 -o - book.dat >out.pdf 2>err || fail "-o - >out.pdf: status $?"
[ "$(cat err)" = "kov: 2 labels on 1 sheet" ] || fail "-o - >out.pdf said: $(cat err)"

# A book path of 200 characters, for every command-line mode.
deep=$dir/$(printf 'd%.0s' $(seq 1 60))/$(printf 'e%.0s' $(seq 1 60))
mkdir -p "$deep"
long=$deep/book.dat
long=${long}$(printf 'x%.0s' $(seq 1 $((200 - ${#long}))))
[ ${#long} = 200 ] || fail "the long path has ${#long} characters"
"$kov" --import people.vcf "$long" >out 2>err || fail "import into a long path: status $? ($(cat err))"
[ "$(cat out)" = "1 added, 0 shortened, 0 left out" ] || fail "import into a long path said: $(cat out)"
"$kov" --export vcard "$long" >out 2>err || fail "export of a long path: status $? ($(cat err))"
grep -q "^N:Alpha;Ann;" out || fail "export of a long path: $(cat out)"
mkdir cards
"$kov" --export vdir cards "$long" >out 2>err || fail "vdir export of a long path: status $? ($(cat err))"
"$kov" --labels L7160 -o long.pdf "$long" >out 2>err || fail "labels of a long path: status $? ($(cat err))"
echo "PASS"
