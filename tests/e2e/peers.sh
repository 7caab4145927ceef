#!/usr/bin/env bash
# What other programs make of kov's exports: khard (reading a vdir kov wrote), abook and
# Python's vobject (reading the vCard export) list every card with the name, address and
# telephone of kov's labels; Python's csv module reads both CSV flavours, formulas guarded.
kov=$1
py=/usr/bin/python3
command -v khard >/dev/null && command -v abook >/dev/null && $py -c 'import vobject' 2>/dev/null ||
    { echo "khard, abook or python3-vobject missing: skipped"; exit 77; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-peers.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$dir" || exit 1

# Smith: two lines; Brown: four lines and an international number; a card without a name
# (its first address line is its formatted name); Young: a name alone; two equal Coles.
printf '  6  48  96  31   4  14@Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @Ms. A. @Brown @3 Mill Lane @Oldbury @Shire @UK @+44 9876 543 @Dear Anne @OB4 5CD @ @ @1 Quay @ @ @ @ @ @ @Ann @Young @ @ @ @ @ @ @ @Cy @Cole @=1+1 @ @ @ @ @ @ @Cy @Cole @=1+1 @ @ @ @ @ @ @' >book.dat
mkdir vdir
"$kov" --export vdir vdir book.dat >/dev/null || fail "vdir export"
"$kov" --export vcard book.dat >book.vcf || fail "vcard export"
"$kov" --export csv book.dat >book.csv || fail "csv export"
"$kov" --export contacts-csv book.dat >contacts.csv || fail "contacts-csv export"

expected='Mr. J. Smith|12 High Street/Newtown|NT1 2AB|01 234 567
Ms. A. Brown|3 Mill Lane/Oldbury/Shire/UK|OB4 5CD|+44 9876 543
1 Quay|1 Quay||
Ann Young|||
Cy Cole|=1+1||
Cy Cole|=1+1||'

# vobject
got=$($py - book.vcf <<'PY'
import sys, vobject
uids = set()
for c in vobject.readComponents(open(sys.argv[1]).read()):
    uids.add(c.uid.value)
    a = c.contents.get("adr"); t = c.contents.get("tel")
    print("|".join([c.fn.value, a[0].value.street.replace("\n", "/") if a else "", a[0].value.code if a else "",
                    t[0].value if t else ""]))
assert len(uids) == 6, uids
PY
) || fail "vobject cannot read the export"
[ "$got" = "$expected" ] || fail "vobject lists:
$got"

# khard, on the vdir
cat >khard.conf <<CONF
[addressbooks]
[[kov]]
path = $dir/vdir
[general]
default_action = list
editor = /bin/true
merge_editor = /bin/true
CONF
[ "$(khard -c khard.conf list -p | wc -l)" = 6 ] || fail "khard lists: $(khard -c khard.conf list -p 2>&1)"
khard -c khard.conf postaddress -p >post || fail "khard postaddress"
grep -qF "'street': '3 Mill Lane\nOldbury\nShire\nUK', 'code': 'OB4 5CD'" post || fail "khard's address: $(cat post)"
grep -qF "'street': '12 High Street\nNewtown', 'code': 'NT1 2AB'" post || fail "khard's address: $(cat post)"
khard -c khard.conf phone -p >phone || fail "khard phone"
grep -qF "+44 9876 543	Ms. A. Brown" phone && grep -qF "01 234 567	Mr. J. Smith" phone || fail "khard's phones: $(cat phone)"

# abook (it shows the lines of a street joined by \n)
abook --convert --informat vcard --infile book.vcf --outformat text >abook.txt 2>&1 || fail "abook: $(cat abook.txt)"
for line in "Ms. A. Brown" '3 Mill Lane\nOldbury\nShire\nUK' "OB4 5CD" "Home Phone: +44 9876 543" "Mr. J. Smith" \
    '12 High Street\nNewtown' "NT1 2AB" "Home Phone: 01 234 567" "1 Quay" "Ann Young" "Cy Cole"; do
    grep -qF -- "$line" abook.txt || fail "abook lacks $line: $(cat abook.txt)"
done

# Python's csv module: the columns of Google Contacts, the formula guarded, the exact
# flavour back through kov byte for byte.
$py - contacts.csv book.csv <<'PY' || fail "Python's csv reads"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="", encoding="utf-8")))
assert [r["Name"] for r in rows] == ["Mr. J. Smith", "Ms. A. Brown", "", "Ann Young", "Cy Cole", "Cy Cole"], rows
assert rows[1]["Address 1 - Street"] == "3 Mill Lane\nOldbury\nShire\nUK" and rows[1]["Address 1 - Postal Code"] == "OB4 5CD"
assert rows[1]["Phone 1 - Value"] == "+44 9876 543", rows[1]
assert rows[4]["Address 1 - Street"] == "'=1+1", rows[4]
exact = list(csv.reader(open(sys.argv[2], newline="", encoding="utf-8")))
assert exact[5][2] == "'=1+1 ", exact[5]
PY
"$kov" --import book.csv back.dat >/dev/null || fail "import of the exact csv"
cmp -s back.dat <(printf '  6  48  96  31   4  14@ @ @1 Quay @ @ @ @ @ @ @Ms. A. @Brown @3 Mill Lane @Oldbury @Shire @UK @+44 9876 543 @Dear Anne @OB4 5CD @Cy @Cole @=1+1 @ @ @ @ @ @ @Cy @Cole @=1+1 @ @ @ @ @ @ @Mr. J. @Smith @12 High Street @Newtown @ @ @01 234 567 @Dear John @NT1 2AB @Ann @Young @ @ @ @ @ @ @ @') ||
    fail "the exact csv did not come back: $(cat back.dat)"
echo "peers: ok"
