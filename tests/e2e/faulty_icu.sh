#!/usr/bin/env bash
# A transliteration library that answers wrongly (a stand-in libicui18n.so built with the
# tests, first on LD_LIBRARY_PATH): the real kov neither aborts nor loses a person; the
# names keep the letters code page 437 has, and the report says why in one line.
set -u
kov=$1
stand_in=$(dirname "$kov")/faulty_icu
[ -f "$stand_in/libicui18n.so" ] || { echo "FAIL: no stand-in library in $stand_in"; exit 1; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-faulty-icu.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$dir" || exit 1

# Αθήνα Παπαδοπούλου; Ann Smith.
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xce\xa0\xce\xb1\xcf\x80\xce\xb1;\xce\x91\xce\xb8\xce\xae\xce\xbd\xce\xb1;;;\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;Ann;;;\r\nEND:VCARD\r\n' >greek.vcf
for fault in minus-length past-capacity half-surrogate null-open; do
    rm -f book.dat book.dat.cards
    KOV_FAULTY_ICU=$fault LD_LIBRARY_PATH=$stand_in "$kov" --import greek.vcf book.dat >out 2>err
    status=$?
    [ "$status" = 0 ] || fail "$fault: status $status: $(cat err)"
    grep -q "^ICU (libicui18n.so) gave answers that cannot be right: names in other scripts kept only the letters code page 437 has$" out ||
        fail "$fault: no note: $(cat out)"
    grep -q "^2 added, " out || fail "$fault: $(cat out)"
    grep -q "@Smith @" book.dat || fail "$fault: the book holds $(cat book.dat)"
done
echo "PASS"
