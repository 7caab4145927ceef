#!/usr/bin/env bash
# The command-line modes of the real program: --export to the standard output and --import
# back, the statuses, and the messages on the standard error. No terminal is needed.
set -u
kov=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-interchange.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$dir" || exit 1

# A book of two entries in name order, one with letters outside ASCII (code page 437).
printf '  2  48  96  31   4  14@Frau A. @M\x81ller @Hauptstra\xe1e 5 @Berlin @ @ @030 123 @Liebe Anna @10115 @Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @' >book.dat

"$kov" --export vcard book.dat >book.vcf 2>err || fail "export vcard: status $?"
[ -s err ] && fail "export vcard wrote to stderr: $(cat err)"
grep -q $'^N:Müller;Frau A.;;;\r$' book.vcf || fail "no N property in UTF-8"
"$kov" --export csv book.dat >book.csv || fail "export csv: status $?"
head -1 book.csv | grep -q '^"Title and first name","Last name"' || fail "no CSV header"

for f in book.vcf book.csv; do
    rm -f new.dat
    "$kov" --import "$f" new.dat >out 2>err || fail "import $f: status $?"
    [ "$(cat out)" = "2 added, 0 shortened, 0 left out" ] || fail "import $f said: $(cat out)"
    cmp -s book.dat new.dat || fail "import of $f did not give the same book"
done

# Failures: a non-zero status, a message on stderr, nothing written.
"$kov" --import missing.vcf other.dat >out 2>err && fail "import of a missing file succeeded"
grep -q "^kov: cannot read missing.vcf: No such file or directory; nothing was imported$" err || fail "missing file: $(cat err)"
[ -e other.dat ] && fail "a failed import made a book"
"$kov" --export vcard missing.dat >out 2>err && fail "export of a missing book succeeded"
[ -s out ] && fail "a failed export wrote to stdout"
"$kov" --export vcard book.dat >/dev/full 2>err && fail "export to a full disk succeeded"
grep -q "^kov: the standard output cannot be written: No space left on device$" err || fail "full disk: $(cat err)"
# The export onto the book itself is refused, whether appended or replaced by the shell.
cp book.dat keep.dat
"$kov" --export csv book.dat >>book.dat 2>err && fail "an export appended to the book succeeded"
grep -q "^kov: the standard output is the book book.dat itself; nothing was written to it$" err || fail "export onto the book: $(cat err)"
cmp -s book.dat keep.dat || fail "the export spoilt the book"
cp book.dat book.dat~
"$kov" --export csv book.dat >book.dat 2>err && fail "an export over the book succeeded"
grep -q "the book as it was before its last save is in book.dat~ (dated " err || fail "no word of the copy: $(cat err)"
cp keep.dat book.dat
"$kov" --export ldif book.dat >out 2>err
[ $? = 2 ] || fail "unknown format: status not 2"
"$kov" --import only-one >out 2>err
[ $? = 2 ] || fail "missing argument: status not 2"
grep -q "usage: kov --import FILE|DIR BOOK" err || fail "no usage line: $(cat err)"
# Names that carry terminal controls: the report shows them escaped, never sends them, and
# keeps the letters. ESC [2J, OSC 0 (the window title), OSC 52 (a clipboard write), BEL, the
# C1 CSI and a right-to-left override, in a vCard and in a CSV.
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:\033[2J\033]0;owned\a\xc3\x84rger@\xce\xa9;Ren\xc3\xa9\033]52;c;ZWNobyBoaQ==\a\xc2\x9b31m\xe2\x80\xae;;;\r\nEND:VCARD\r\n' >evil.vcf
printf 'Last Name,First Name\r\n"\033[2J\xc3\x84rger@\xce\xa9","Ren\xc3\xa9\033]52;c;ZWNobyBoaQ==\a\xc2\x9b31m\xe2\x80\xae"\r\n' >evil.csv
for f in evil.vcf evil.csv; do
    rm -f evil.dat
    "$kov" --import "$f" evil.dat >out 2>err || fail "import $f: status $?"
    LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' out err && fail "$f: a control character reached the terminal: $(od -c out | head)"
    LC_ALL=C grep -qP '\xc2[\x80-\x9f]|\xe2\x80[\xaa-\xae]|\xe2\x81[\xa6-\xa9]' out err && fail "$f: a C1 or bidirectional control reached the terminal"
    grep -q 'Ärger@Ω' out || fail "$f: the letters of the name are not in the report: $(cat out)"
    grep -q '\\u001B\[2J' out || fail "$f: the escape is not shown: $(cat out)"
done
"$kov" --import $'name\033]0;x\a.vcf' evil.dat >out 2>err && fail "import of a missing file with controls in its name succeeded"
grep -q '^kov: cannot read name\\u001B\]0;x\\u0007.vcf: No such file' err || fail "the file name is not escaped: $(cat err)"
# Names of other scripts arrive in Latin letters (with ICU installed), and kov never links
# ICU: it is loaded when the first word needs it.
ldd "$kov" | grep -q icu && fail "kov is linked with ICU: $(ldd "$kov" | grep icu)"
if ls /usr/lib/*/libicui18n.so.* >/dev/null 2>&1; then
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xce\xa0\xce\xb1\xcf\x80\xce\xb1\xce\xb4\xce\xbf\xcf\x80\xce\xbf\xcf\x8d\xce\xbb\xce\xbf\xcf\x85;\xce\x95\xce\xbb\xce\xad\xce\xbd\xce\xb7;;;\r\nADR:;;\xce\x9f\xce\xb4\xcf\x8c\xcf\x82 1;\xce\x91\xce\xb8\xce\xae\xce\xbd\xce\xb1;;10558;\r\nEND:VCARD\r\n' >scripts.vcf
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xd0\x9f\xd0\xbe\xd0\xb4\xd1\x8a\xd1\x8f\xd1\x87\xd0\xb5\xd0\xb2;\xd0\x9e\xd0\xbb\xd1\x8c\xd0\xb3\xd0\xb0;;;\r\nEND:VCARD\r\n' >>scripts.vcf
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xea\xb9\x80;\xeb\xaf\xbc\xec\xa4\x80;;;\r\nEND:VCARD\r\n' >>scripts.vcf
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xe7\x8e\x8b;\xe5\xb0\x8f\xe6\x98\x8e;;;\r\nEND:VCARD\r\n' >>scripts.vcf
    rm -f scripts.dat
    "$kov" --import scripts.vcf scripts.dat >out 2>err || fail "import of other scripts: status $?"
    grep -q '^4 added, 0 shortened, 0 left out, 4 in Latin letters$' out || fail "other scripts: $(cat out)"
    grep -q 'last name in Latin letters (Παπαδοπούλου as Papadopoulou)' out || fail "no word of the Greek name: $(cat out)"
    "$kov" --export csv scripts.dat >scripts.csv || fail "export of other scripts"
    for want in '"Eleni ","Papadopoulou ","Odos 1 ","Athina "' '"Olga ","Podyachev "' '"Min-jun ","Kim "' '"Xiaoming ","Wang "'; do
        grep -qF "$want" scripts.csv || fail "not in the book: $want ($(cat scripts.csv))"
    done
fi
# The modes run in the helper beside kov, which kov becomes; the full-screen program holds
# none of their code. A kov without the helper, or given one that cannot run, says so.
helper=$(dirname "$kov")/kov-interchange
if nm "$kov" >symbols 2>/dev/null; then
    grep -q interchange_command symbols && fail "kov holds the code of --import and --export"
fi
mkdir solo && cp "$kov" solo/kov
for mode in "--export csv book.dat" "--import book.vcf other.dat"; do
    solo/kov $mode >out 2>err && fail "kov $mode without its helper succeeded"
    [ "$(cat err)" = "kov: --import and --export need the program kov-interchange beside kov, which is not there (make install installs it with kov)" ] ||
        fail "kov $mode without its helper said: $(cat err)"
    [ -s out ] && fail "kov $mode without its helper wrote: $(cat out)"
done
[ -e other.dat ] && fail "an import without its helper made a book"
KOV_INTERCHANGE_PROGRAM=$dir/none "$kov" --export csv book.dat >out 2>err && fail "a missing helper ran"
[ "$(cat err)" = "kov: $dir/none cannot be run: No such file or directory" ] || fail "a missing helper: $(cat err)"
KOV_INTERCHANGE_PROGRAM=$helper solo/kov --export csv book.dat >solo.csv 2>err || fail "the named helper: status $? $(cat err)"
"$kov" --export csv book.dat >book.csv || fail "export csv"
cmp -s solo.csv book.csv || fail "the named helper wrote another export"
echo "PASS"
