#!/usr/bin/env bash
# The groups of a contacts CSV: Google's "Labels" ("* myContacts ::: Friends"), its older
# "Group Membership" and Outlook's "Categories" ("Friends;Work") choose the labels of
# --category as a card's CATEGORIES do, in the file itself and in a book imported from it;
# the exports carry them on (CATEGORIES in vCard, Google's labels in the contacts CSV), so
# that a file written by kov chooses the same people again.
# Usage: bash csv_categories.sh <kov> <kovset>
set -u
kov=$1
[ -x "$(dirname "$kov")/kov-sheet" ] || { echo "SKIP: kov-sheet is not built (apt-get install libcairo2-dev)"; exit 77; }
command -v pdftotext >/dev/null || { echo "SKIP: pdftotext is missing (apt-get install poppler-utils)"; exit 77; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-csv-categories.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$dir" || exit 1
export XDG_STATE_HOME=$dir/state HOME=$dir

printf '%s\r\n' 'Name,Given Name,Family Name,Group Membership,Labels,Address 1 - Street,Address 1 - City,Address 1 - Postal Code' \
    'Ann Ash,Ann,Ash,,* myContacts ::: Friends ::: Christmas,1 Elm Rd,Leeds,LS1 1AA' \
    'Bo Birch,Bo,Birch,* My Contacts ::: Work,,2 Oak Rd,York,YO1 1AA' \
    'Eve Elm,Eve,Elm,,* myContacts,5 Yew Rd,Ely,CB7 1AA' >google.csv
printf '%s\r\n' 'First Name,Last Name,Home Street,Home City,Home Postal Code,Categories' \
    'Cy,Cedar,3 Ash Rd,Hull,HU1 1AA,Friends;Work' 'Di,Deal,4 Fir Rd,Bath,BA1 1AA,' >outlook.csv

# The names on the labels --category chooses from FILE, in their order, one line.
chosen() {
    rm -f x.pdf
    "$kov" --labels L7160 --category "$1" -o x.pdf "$2" >out 2>&1 || { echo "(status $?: $(cat out))"; return; }
    pdftotext x.pdf - | grep -E '^(Ann|Bo|Cy|Di|Eve) ' | tr '\n' '|'
}
expect() {  # FILE CATEGORY NAMES
    got=$(chosen "$2" "$1")
    [ "$got" = "$3" ] || fail "--category $2 of $1 chose \"$got\", not \"$3\""
}

for f in google.csv outlook.csv; do
    [ "$f" = google.csv ] && want="Ann Ash|" || want="Cy Cedar|"
    expect $f friends "$want"
done
expect google.csv Work "Bo Birch|"
expect google.csv "my contacts" "Bo Birch|"
expect outlook.csv work "Cy Cedar|"
expect google.csv Family "(status 1: kov: google.csv holds nobody that --category \"Family\" chooses)"

# Imported, the book's entries keep their groups through the cards kept beside it.
"$kov" --import google.csv book.dat >/dev/null 2>&1 || fail "import of google.csv: status $?"
"$kov" --import outlook.csv book.dat >/dev/null 2>&1 || fail "import of outlook.csv: status $?"
expect book.dat Friends "Ann Ash|Cy Cedar|"
expect book.dat Christmas "Ann Ash|"

# The exports carry them on.
"$kov" --export vcard book.dat >out.vcf || fail "--export vcard: status $?"
[ "$(grep -E '^(FN|CATEGORIES)' out.vcf | tr -d '\r' | tr '\n' '|')" = \
    "FN:Ann Ash|CATEGORIES:myContacts,Friends,Christmas|FN:Bo Birch|CATEGORIES:My Contacts,Work|FN:Cy Cedar|CATEGORIES:Friends,Work|FN:Di Deal|FN:Eve Elm|CATEGORIES:myContacts|" ] ||
    fail "the vCard export's categories: $(grep -E '^(FN|CATEGORIES)' out.vcf)"
"$kov" --export contacts-csv book.dat >out.csv || fail "--export contacts-csv: status $?"
groups=$(python3 -c 'import csv,sys
print("|".join(r["Name"] + "=" + r["Group Membership"] for r in csv.DictReader(open(sys.argv[1], encoding="utf-8-sig"))))' out.csv)
[ "$groups" = "Ann Ash=* myContacts ::: Friends ::: Christmas|Bo Birch=* myContacts ::: Work|Cy Cedar=* myContacts ::: Friends ::: Work|Di Deal=* myContacts|Eve Elm=* myContacts" ] ||
    fail "the contacts CSV's groups: $groups"
expect out.csv friends "Ann Ash|Cy Cedar|"
expect out.vcf christmas "Ann Ash|"
echo "PASS"
