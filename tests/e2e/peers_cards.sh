#!/usr/bin/env bash
# What other programs make of `kov --export vcard` of books imported from cards as phones,
# mail programs and servers write them (2.1 quoted-printable, bare types, photos without
# indent, cards without VERSION or UID, company cards, vCard 4's URIs, control characters):
# khard (a vdir of the cards), abook and Python's vobject each list every card, with a
# name; every card is VERSION:3.0 with a UID, N and FN, without quoted-printable, CHARSET
# or control characters. Where the folder of real contact files beside the project is
# found (../shared/realcontacts), each of its files and a book of all of them are tried too.
kov=$1
py=/usr/bin/python3
command -v khard >/dev/null && command -v abook >/dev/null && $py -c 'import vobject' 2>/dev/null ||
    { echo "khard, abook or python3-vobject missing: skipped"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
real=$(cd "$here/../../.." 2>/dev/null && pwd)/shared/realcontacts
dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-peers-cards.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$dir" || exit 1
mkdir in out

# An Android phone's 2.1: quoted-printable with a soft line break, CHARSET, bare types, a
# photo's base64 without indent.
printf 'BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;;\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BC=\r\nller\r\nTEL;CELL;PREF:+49 170 1\r\nTEL;WORK;FAX:+49 30 2\r\nADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;Hauptstra=C3=9Fe 5 Hinterhaus dritter Stock links;Berlin;;10115;Deutschland\r\nNOTE;ENCODING=QUOTED-PRINTABLE:one=0D=0Atwo, three\r\nPHOTO;ENCODING=BASE64;JPEG:/9j/4AAQSkZJRgABAQ\r\nAAAQABAAD/2wBDAA==\r\n\r\nEND:VCARD\r\n' >in/android.vcf
# Outlook's 2.1 in Windows-1252, a LABEL in quoted-printable.
printf 'BEGIN:VCARD\r\nVERSION:2.1\r\nN;LANGUAGE=de:Gr\xfcn;Anna\r\nFN:Anna Gr\xfcn\r\nORG:Gr\xfcn GmbH\r\nADR;WORK;PREF:;;Ring 1;K\xf6ln;;50667;Germany\r\nLABEL;WORK;PREF;ENCODING=QUOTED-PRINTABLE:Ring 1=0D=0AK=F6ln 50667\r\nEMAIL;PREF;INTERNET:anna@example.de\r\nEND:VCARD\r\n' >in/outlook.vcf
# A company's card without VERSION or UID, its name only in ORG, ESC sequences in it; and
# a card whose photo is cut short, with PROFILE.
printf 'BEGIN:VCARD\r\nN:;;;;\r\nFN:\r\nORG:Fischer \033[2J\033[31m\007Holdings\r\nTEL:0123\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nPROFILE:VCard\r\nN:Stone;Sam;;;\r\nFN:Sam Stone\r\nPHOTO;ENCODING=b;TYPE=JPEG:QUJDRE\r\nEND:VCARD\r\n' >in/odd.vcf
# Apple's 3.0 with grouped properties and labels; vCard 4 with its URIs.
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:Avery;Ann;;Ms.;\r\nFN:Ann Avery\r\nitem1.ADR;type=HOME;type=pref:;;5 Acacia Avenue;Reading;Berkshire;RG1 4AB;United Kingdom\r\nitem1.X-ABADR:gb\r\nitem2.URL:https://example.org\r\nitem2.X-ABLabel:_$!<HomePage>!$_\r\nCATEGORIES:friends,club\r\nEND:VCARD\r\n' >in/apple.vcf
printf 'BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:org\r\nFN:Ek AB\r\nORG:Ek AB\r\nTEL;VALUE=uri;TYPE=work;PREF=1:tel:+46-8-123\r\nPHOTO:data:image/png;base64,iVBORw0KGgo=\r\nGENDER:O\r\nEND:VCARD\r\n' >in/four.vcf
# A Google Contacts CSV row with two e-mails.
printf 'Name,Given Name,Family Name,E-mail 1 - Type,E-mail 1 - Value,Phone 1 - Type,Phone 1 - Value,Address 1 - Street,Address 1 - City,Address 1 - Country,Organization 1 - Name\r\nBo Ek,Bo,Ek,* Home,bo@ek.se ::: b@ek.se,Mobile,+46 70 1,Box 5,Lund,Sweden,Ek AB\r\n' >in/google.csv

files=(in/*)
if [ -d "$real" ]; then
    for f in "$real"/*.vcf "$real"/*.csv; do [ -f "$f" ] && files+=("$f"); done
fi
n=0
for f in "${files[@]}"; do
    n=$((n + 1))
    "$kov" --import "$f" "b$n.dat" >/dev/null 2>&1 || fail "import of $f"
    "$kov" --import "$f" all.dat >/dev/null 2>&1
    [ -f "b$n.dat" ] || continue  # nobody in it has a name or an address
    "$kov" --export vcard "b$n.dat" >"out/$n.vcf" || fail "export of $f"
done
"$kov" --export vcard all.dat >out/all.vcf || fail "export of the book of all"

# The contacts CSV of the phone's card and of the Google row, read by Python's csv: the
# card's parts in Google's columns.
"$kov" --import in/android.vcf csv.dat >/dev/null && "$kov" --import in/google.csv csv.dat >/dev/null &&
    "$kov" --export contacts-csv csv.dat >contacts.csv || fail "the contacts CSV"
$py - contacts.csv <<'PY' || fail "Python's csv reads the contacts CSV: $(cat contacts.csv)"
import csv, sys
rows = {r["Family Name"]: r for r in csv.DictReader(open(sys.argv[1], newline="", encoding="utf-8"))}
m = rows["Müller"]
assert (m["Given Name"], m["Address 1 - Street"], m["Address 1 - City"], m["Address 1 - Postal Code"],
        m["Address 1 - Country"]) == ("Jürgen", "Hauptstraße 5 Hinterhaus dritter Stock links", "Berlin", "10115",
                                      "Deutschland"), m
assert (m["Phone 1 - Type"], m["Phone 1 - Value"], m["Phone 2 - Type"]) == ("* Mobile", "+49 170 1", "Work Fax"), m
e = rows["Ek"]
assert (e["E-mail 1 - Value"], e["E-mail 2 - Value"], e["Organization 1 - Name"], e["Address 1 - City"],
        e["Address 1 - Country"], e["Phone 1 - Type"]) == ("bo@ek.se", "b@ek.se", "Ek AB", "Lund", "Sweden", "* Mobile"), e
PY

# Every card: one version, its identity, no encodings of 2.1, no control characters.
$py - out <<'PY' || fail "the cards as written"
import glob, os, re, sys
for path in glob.glob(os.path.join(sys.argv[1], "*.vcf")):
    text = open(path, "rb").read().decode("utf-8")
    assert not re.search(r"[\x00-\x09\x0b\x0c\x0e-\x1f\x7f\x80-\x9f]", text), path
    assert "QUOTED-PRINTABLE" not in text.upper() and "CHARSET" not in text.upper(), path
    for card in text.split("BEGIN:VCARD\r\n")[1:]:
        lines = card.replace("\r\n ", "").split("\r\n")
        names = [l.split(":", 1)[0].split(";")[0].split(".")[-1].upper() for l in lines if ":" in l]
        assert lines[0] == "VERSION:3.0", (path, lines[:2])
        for p in ("UID", "N", "FN"):
            assert names.count(p) >= 1, (path, p, card)
        fn = [l for l in lines if l.upper().startswith("FN:") or l.upper().startswith("FN;")]
        assert fn[0].split(":", 1)[1].strip(), (path, card)
PY

# vobject: every card, with a name.
$py - out <<'PY' || fail "vobject"
import glob, os, sys, vobject
for path in glob.glob(os.path.join(sys.argv[1], "*.vcf")):
    text = open(path, encoding="utf-8").read()
    cards = list(vobject.readComponents(text))
    assert len(cards) == text.count("BEGIN:VCARD"), path
    assert all(c.fn.value.strip() for c in cards), path
PY

# abook: every card, with a name.
for f in out/*.vcf; do
    want=$(grep -c '^BEGIN:VCARD' "$f")
    abook --convert --informat vcard --infile "$f" --outformat abook --outfile - >abook.txt 2>&1 || fail "abook on $f"
    [ "$(grep -c '^\[[0-9]*\]' abook.txt)" = "$want" ] && [ "$(grep -c '^name=.' abook.txt)" = "$want" ] ||
        fail "abook lists of $f: $(cat abook.txt)"
done

# abook does not unfold lines: the export keeps each text on one line, so a long address
# comes whole.
abook --convert --informat vcard --infile out/all.vcf --outformat abook --outfile - >abook.txt 2>&1
grep -qx "country=Deutschland" abook.txt && grep -qx "address=Hauptstraße 5 Hinterhaus dritter Stock links" abook.txt ||
    fail "abook's address of Jürgen Müller: $(grep -A8 'name=Jürgen Müller' abook.txt)"

# khard: vdirs of every card written (a UID once in each, as khard wants), each card listed
# with a name.
$py - out vdir <<'PY' || fail "splitting the cards"
import glob, os, re, sys
folders = []  # the UIDs of each
n = 0
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.vcf"))):
    for card in open(path, encoding="utf-8", newline="").read().split("BEGIN:VCARD\r\n")[1:]:
        uid = re.search(r"\r\nUID:([^\r]*)", card).group(1)
        i = next((i for i, f in enumerate(folders) if uid not in f), len(folders))
        if i == len(folders):
            folders.append(set())
            os.makedirs("%s%d" % (sys.argv[2], i))
        folders[i].add(uid)
        n += 1
        open("%s%d/%05d.vcf" % (sys.argv[2], i, n), "w", encoding="utf-8", newline="").write("BEGIN:VCARD\r\n" + card)
PY
for v in vdir*; do
    printf '[addressbooks]\n[[kov]]\npath = %s\n[general]\ndefault_action = list\neditor = /bin/true\nmerge_editor = /bin/true\n' \
        "$dir/$v" >khard.conf
    khard -c khard.conf list -p >khard.txt 2>khard.err || fail "khard: $(cat khard.err)"
    [ "$(wc -l <khard.txt)" = "$(ls "$v" | wc -l)" ] ||
        fail "khard lists $(wc -l <khard.txt) of $(ls "$v" | wc -l) in $v: $(cat khard.err)"
    awk -F'\t' '$2 == "" { bad = 1 } END { exit bad }' khard.txt || fail "khard lists a card without a name"
    cat khard.txt >>khard_all.txt
done
grep -qF "Fischer [2J[31mHoldings" khard_all.txt || fail "the company's card: $(cat khard_all.txt)"
echo "peers_cards: ok ($n files)"
