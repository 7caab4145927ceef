#!/usr/bin/env bash
# Names and addresses of each language through the real kov: `kov --import` stores them as
# their own people write them in Latin letters, and `kov --labels` prints the same. Skipped
# without ICU; the Japanese card's kanji need MeCab.
set -u
kov=$1
ls /usr/lib/*/libicui18n.so.* >/dev/null 2>&1 || { echo "SKIP: ICU is not installed"; exit 77; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-spellings.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$dir" || exit 1
# Countries are named in the locale's language: English here.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES

card() { printf 'BEGIN:VCARD\r\nVERSION:3.0\r\n%s\r\nEND:VCARD\r\n' "$1"; }
{
    card $'N:Παπαδόπουλος;Ευάγγελος;;;\r\nADR:;;Οδός Ερμού 1;Αθήνα;;10563;Ελλάδα'
    card $'N:Михаилов;Иван;;;\r\nADR:;;Кнез Михаилова 5;Београд;;11000;Serbia'
    card $'N:Гончаренко;Олег;;;\r\nTEL:+380 44 123 4567'
    card $'N:Трајковски;Горан;;;\r\nLANG:mk'
    card $'N:Щерев;Петър;;;\r\nADR:;;ул. Шипка 6;София;;1504;България'
    card $'N:김;민준;;;\r\nADR:;;테헤란로 152;강남구;서울특별시;06236;대한민국'
    card $'FN:최유림'
    card $'N:王;小明;;;\r\nADR:;;朝阳区建国路88号;北京;;100022;中国'
    card $'N:Þórðardóttir;Guðrún;;;'
    card $'N:ЩУКА;Анна;;;'
} >people.vcf
"$kov" --import people.vcf book.dat >out 2>err || fail "import: status $?: $(cat err)"
grep -q '^10 added, 0 shortened, 0 left out, 9 in Latin letters$' out || fail "import said: $(cat out)"
"$kov" --export csv book.dat >book.csv || fail "export"
# Each person's first name, last name and address lines, as the CSV export shows them.
for want in \
    '"Evangelos ","Papadopoulos ","Odos Ermou 1 ","Athina ","Greece "' \
    '"Ivan ","Mihailov ","Knez Mihailova 5 ","Beograd ","Serbia "' \
    '"Oleh ","Honcharenko "' \
    '"Goran ","Trajkovski "' \
    '"Petur "' \
    '"Min-jun ","Kim ","Teheran-ro 152 ","Gangnam-gu ","Seoul-teukbyeolsi ","South Korea "' \
    '" ","Choi Yu-rim "' \
    '"Xiaoming ","Wang ","Chaoyang Qu Jianguo Lu 88 Hao ","Beijing ","China "' \
    '"Gudr' \
    '"Anna ","SHCHUKA "'; do
    grep -qF "$want" book.csv || fail "not in the book: $want ($(cat book.csv))"
done
grep -qF '"Petur ","Shterev ","ul. Shipka 6 ","Sofiya ","Bulgaria "' book.csv || fail "Bulgarian: $(grep -F Shter book.csv)"
grep -qF '"Gudr'$'\xc3\xba''n ","Th'$'\xc3\xb3''rdard'$'\xc3\xb3''ttir "' book.csv || fail "Icelandic: $(grep -F Gud book.csv)"
if ls /usr/lib/*/libmecab.so.2 >/dev/null 2>&1 && [ -d /var/lib/mecab/dic/ipadic-utf8 ]; then
    card $'N:鈴木;花子;;;\r\nADR:;;;東京都;;100-0001;日本' >japanese.vcf
    "$kov" --import japanese.vcf book.dat >out 2>err || fail "import of the Japanese card: $(cat err)"
    "$kov" --export csv book.dat | grep -qF '"Hanako ","Suzuki ","Tokyo-to ","Japan "' ||
        fail "Japanese: $("$kov" --export csv book.dat | grep -F Hanako)"
fi
# The labels of the file spell the letters the type lacks as the import stores them.
if command -v pdftotext >/dev/null && [ -x "$(dirname "$kov")/kov-sheet" ]; then
    "$kov" --labels L7160 -o labels.pdf people.vcf >out 2>err || fail "labels: status $?: $(cat err)"
    pdftotext -layout labels.pdf labels.txt || fail "no text in the labels"
    for want in "Min-jun Kim" "Teheran-ro 152" "Seoul-teukbyeolsi" "Xiaoming Wang" "Chaoyang Qu Jianguo Lu 88 Hao" "Yu-rim"; do
        grep -qF "$want" labels.txt || fail "not on the labels: $want ($(cat labels.txt))"
    done
fi
echo "PASS"
