#!/usr/bin/env bash
# The round trip with a real contacts server: a Radicale of our own (htpasswd, on a free
# loopback port), vdirsyncer between it and a vdir, kov's import, edits in the full screen
# and on the server, the vdir export and syncs back. The server's cards are compared whole,
# property by property, with what they were:
# - 30 Apple-style cards (item1.ADR with item1.X-ABADR, PHOTO, one or two EMAIL and TEL,
#   BDAY, NOTE, CATEGORIES, item2.URL with item2.X-ABLabel);
# - an address line edited in kov changes that component of the grouped ADR alone; a
#   telephone edited on a card with a fax and a mobile changes the TEL kov showed alone;
# - a delete in kov and one on the server each reach the other side and stay;
# - a name changed in kov and the telephone on the server converge in one cycle, and the
#   server's cards read by kov then give the book; three quiet cycles change nothing;
# - a phone file of 240 cards exported into an empty folder reaches the server whole.
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux
py=/usr/bin/python3
[ -x /usr/bin/radicale ] && command -v vdirsyncer >/dev/null && $py -c 'import vobject, radicale' 2>/dev/null ||
    { echo "radicale, vdirsyncer or python3-vobject missing: skipped"; exit 77; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-carddav.XXXXXX")
server=
trap 'tt_cleanup; [ -n "$server" ] && kill "$server" 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; [ -f "$dir/radicale.log" ] && tail -5 "$dir/radicale.log"; exit 1; }

port=$($py -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'ann:secret\n' >"$dir/htpasswd"
cat >"$dir/radicale.conf" <<CONF
[server]
hosts = 127.0.0.1:$port
[auth]
type = htpasswd
htpasswd_filename = $dir/htpasswd
htpasswd_encryption = plain
[storage]
filesystem_folder = $dir/collections
[logging]
level = warning
CONF
$py -m radicale --config "$dir/radicale.conf" >"$dir/radicale.log" 2>&1 &
server=$!
for _ in $(seq 50); do $py -c "import socket; socket.create_connection(('127.0.0.1', $port))" 2>/dev/null && break; sleep 0.1; done

mkdir -p "$dir/local/book" "$dir/status"
cat >"$dir/vdirsyncer.conf" <<CONF
[general]
status_path = "$dir/status/"
[pair contacts]
a = "local"
b = "remote"
collections = ["from a", "from b"]
[storage local]
type = "filesystem"
path = "$dir/local/"
fileext = ".vcf"
[storage remote]
type = "carddav"
url = "http://127.0.0.1:$port/"
username = "ann"
password = "secret"
CONF
vds() { vdirsyncer -c "$dir/vdirsyncer.conf" "$@" >>"$dir/vdirsyncer.log" 2>&1; }
collection() { find "$dir/collections" -type d -path "*ann/$1" | head -1; }
# The people of the tests, in name order; Baker has a fax and a mobile (kov shows the mobile).
$py - "$dir/local/book" <<'PY'
import os, sys
names = ["Adams", "Baker", "Clark", "Davis", "Evans", "Fisher", "Grant", "Hughes", "Irving", "Jones",
         "Kelly", "Lewis", "Moore", "Nolan", "Owens", "Price", "Quinn", "Reid", "Shaw", "Turner",
         "Upton", "Vance", "Walsh", "Xavier", "Young", "Zane", "Abbott", "Bishop", "Carter", "Doyle"]
photo = "/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJDRENDg8QEBEQCgwSExIQEw8QEBD/yQALCAABAAEBAREA/8wABgAQEAX/2gAIAQEAAD8A0s8g/9k="
for i, last in enumerate(names, 1):
    given = "Ann" if i % 2 else "Bob"
    lines = ["BEGIN:VCARD", "VERSION:3.0", "PRODID:-//Apple Inc.//iPhone OS 17.2//EN",
             f"N:{last};{given};;;", f"FN:{given} {last}", f"ORG:{last} Holdings;",
             f"EMAIL;type=INTERNET;type=HOME;type=pref:{given.lower()}.{last.lower()}@example.org"]
    if i % 2 == 0:
        lines.append(f"EMAIL;type=INTERNET;type=WORK:{last.lower()}@work.example")
    if last == "Baker":
        lines += ["TEL;type=WORK;type=FAX:111 111", "TEL;type=CELL:222 222"]
    else:
        lines.append(f"TEL;type=CELL;type=VOICE;type=pref:07700 900{i:03d}")
        if i % 3 == 0:
            lines.append(f"TEL;type=HOME;type=VOICE:0118 496 0{i:03d}")
    lines += [f"item1.ADR;type=HOME;type=pref:;;{i} Acacia Avenue;Reading;Berkshire;RG{i} 4AB;United Kingdom",
              "item1.X-ABADR:gb", f"item2.URL;type=pref:https://example.org/{last.lower()}",
              "item2.X-ABLabel:_$!<HomePage>!$_", f"BDAY:19{50 + i}-0{1 + i % 9}-1{i % 10}",
              f"NOTE:Met {given} at the club\\, in {1990 + i}.", "CATEGORIES:friends,club",
              "PHOTO;ENCODING=b;TYPE=JPEG:" + photo, f"UID:apple-{last.lower()}", "END:VCARD"]
    with open(os.path.join(sys.argv[1], f"apple-{last.lower()}.vcf"), "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")
PY
yes | vds discover || fail "vdirsyncer discover: $(tail -3 "$dir/vdirsyncer.log")"
vds sync || fail "first sync: $(tail -3 "$dir/vdirsyncer.log")"
remote=$(collection book)
[ -n "$remote" ] && [ "$(ls "$remote"/*.vcf 2>/dev/null | wc -l)" = 30 ] || fail "the server does not hold the 30 cards"
cp -r "$remote" "$dir/before"

# The cards compared property by property (group, name, parameters, value), kov's own
# X-KOV- properties apart; a card's ADR line also as the server writes it.
cat >"$dir/cards.py" <<'PY'
import os, vobject
def unfolded(text):
    return text.replace("\r\n ", "").replace("\n ", "").replace("\r\n", "\n").split("\n")
def props(text, skip=()):
    card = vobject.readOne(text)
    out = []
    for c in card.getChildren():
        if c.name.startswith("X-KOV-") or c.name in skip:
            continue
        value = c.value
        if c.name in ("ADR", "N"):
            value = tuple(getattr(value, a) for a in (("box", "extended", "street", "city", "region", "code", "country")
                          if c.name == "ADR" else ("family", "given", "additional", "prefix", "suffix")))
        out.append((c.group or "", c.name, sorted((k, sorted(v)) for k, v in c.params.items()), repr(value)))
    return sorted(out)
def by_uid(folder):
    cards = {}
    for n in os.listdir(folder):
        if n.endswith(".vcf"):
            text = open(os.path.join(folder, n), newline="").read()
            cards[vobject.readOne(text).uid.value] = text
    return cards
def line(text, *starts):
    """The one line of the card that starts so (the first start that has one)."""
    for start in starts:
        found = [l for l in unfolded(text) if l.upper().startswith(start.upper())]
        if found:
            assert len(found) == 1, (start, found)
            return found[0]
    raise AssertionError((starts, text))
def changed(before, after, uid):
    """The properties of the card before and after that differ, each side's."""
    a, b = props(before[uid]), props(after[uid])
    return [p for p in a if p not in b], [p for p in b if p not in a]
PY
export PYTHONPATH="$dir"

# A fresh local side from the server, imported into a new book.
rm -rf "$dir/local/book" "$dir/status"; mkdir -p "$dir/local/book" "$dir/status"
yes | vds discover; vds sync || fail "sync from the server"
"$kov" --import "$dir/local/book" "$dir/book.dat" >"$dir/import.out" || fail "import: $(cat "$dir/import.out")"
[ "$(cat "$dir/import.out")" = "30 added, 0 shortened, 0 left out" ] || fail "import: $(cat "$dir/import.out")"

# In the full screen: Adams moves (address line 1), Baker's mobile changes, Clark becomes
# Clarke, Davis is deleted. Each is found by name (/).
find_name() { tt_keys /; tt_type "$1"; tt_keys Enter; }
tt_start -x 80 -y 25 -C "$dir" -- "$kov" book.dat
tt_wait_for "book.dat has 30 entries" || tt_fail "no list"
find_name Adams
tt_keys Tab F2 F2 F1; tt_type "1 Kov Lane"; tt_keys Enter F2 F2 F2 F2 F2 F2
find_name Baker
tt_keys Tab F2 F2 F2 F2 F2 F2 F2 F1; tt_type "333 333"; tt_keys Enter F2
find_name Clark
tt_keys Tab F1; tt_type "Clarke"; tt_keys Enter F2 F2 F2 F2 F2 F2 F2 F2
find_name Davis
tt_keys DC
tt_wait_for "book.dat has 29 entries" || tt_fail "no list after the edits"
tt_keys Escape
tt_wait_exit >/dev/null || tt_fail "kov did not end"
grep -q "1 Kov Lane" "$dir/book.dat" && grep -q "333 333" "$dir/book.dat" && grep -q "Clarke" "$dir/book.dat" &&
    ! grep -q "Davis" "$dir/book.dat" || fail "the edits are not in the book: $(cat "$dir/book.dat")"

# On the server meanwhile: Clark's telephone changes, Evans is deleted.
$py - "$port" "$remote" <<'PY' || fail "the changes on the server"
import base64, os, sys, urllib.request
port, remote = sys.argv[1], sys.argv[2]
auth = "Basic " + base64.b64encode(b"ann:secret").decode()
def call(method, name, body=None):
    r = urllib.request.Request(f"http://127.0.0.1:{port}/ann/book/{name}", data=body, method=method,
                               headers={"Authorization": auth, "Content-Type": "text/vcard"})
    urllib.request.urlopen(r).read()
for name in [n for n in os.listdir(remote) if n.endswith(".vcf")]:
    text = open(os.path.join(remote, name), newline="").read()
    if "UID:apple-clark" in text:
        call("PUT", name, text.replace("07700 900003", "07700 900333").encode())
    if "UID:apple-evans" in text:
        call("DELETE", name)
PY
cp -r "$remote" "$dir/server-changed"

# One cycle: sync, import, export, sync.
vds sync || fail "sync of the server's changes"
"$kov" --import "$dir/local/book" "$dir/book.dat" >"$dir/import.out" || fail "import: $(cat "$dir/import.out")"
expected="apple-clark.vcf (Ann Clark): updated from the card of the same UID
apple-davis.vcf (Bob Davis): deleted in kov since the last sync: not added again
Ann Evans: deleted in the folder since the last sync: deleted from the book
0 added, 0 shortened, 1 left out, 1 updated, 1 deleted"
[ "$(cat "$dir/import.out")" = "$expected" ] || fail "import after the server's changes: $(cat "$dir/import.out")"
"$kov" --export vdir "$dir/local/book" "$dir/book.dat" >"$dir/export.out" || fail "export: $(cat "$dir/export.out")"
[ "$(cat "$dir/export.out")" = "3 written, 1 removed" ] || fail "export: $(cat "$dir/export.out")"
vds sync || fail "sync back: $(tail -3 "$dir/vdirsyncer.log")"

$py - "$dir/server-changed" "$remote" <<'PY' || fail "the server's cards after the cycle"
import sys
from cards import by_uid, changed, line
before, after = by_uid(sys.argv[1]), by_uid(sys.argv[2])
problems = []
def check(ok, *what):
    if not ok:
        problems.append(" ".join(str(w) for w in what))
check("apple-davis" not in after, "the delete in kov did not reach the server")
check(sorted(after) == sorted(u for u in before if u != "apple-davis"), "the server's UIDs:", sorted(after))
# Adams: the street component of item1.ADR alone; its group, parameters and other components as they were.
old, new = line(before["apple-adams"], "item1.ADR"), line(after["apple-adams"], "ADR", "item1.ADR")
check(new == old.replace(";;1 Acacia Avenue;", ";;1 Kov Lane;"), "Adams's address:", old, "became", new)
gone, came = changed(before, after, "apple-adams")
check([p[1] for p in gone] == ["ADR"] and [p[1] for p in came] == ["ADR"], "Adams's card:", gone, "became", came)
# Baker: the mobile alone; the fax as it was.
gone, came = changed(before, after, "apple-baker")
check([p[3] for p in gone] == ["'222 222'"] and [p[3] for p in came] == ["'333 333'"] and gone[0][:3] == came[0][:3],
      "Baker's card:", gone, "became", came)
# Clark: kov's name and the server's telephone.
gone, came = changed(before, after, "apple-clark")
check(sorted(p[1] for p in came) == ["FN", "N"] and all("Clarke" in p[3] for p in came),
      "Clark's card:", gone, "became", came)
check("07700 900333" in line(after["apple-clark"], "TEL;TYPE=CELL"), "Clark's telephone:", line(after["apple-clark"], "TEL;TYPE=CELL"))
# Everybody else: byte for byte.
for uid in after:
    if uid not in ("apple-adams", "apple-baker", "apple-clark"):
        check(after[uid] == before[uid], uid, "changed")
if problems:
    sys.exit("\n".join(problems))
print("ok")
PY

# The server's cards read by kov give the book.
mkdir "$dir/read-back"
cp "$remote"/*.vcf "$dir/read-back/"
"$kov" --import "$dir/read-back" "$dir/read-back.dat" >/dev/null || fail "reading the server's cards back"
cmp -s "$dir/book.dat" "$dir/read-back.dat" || fail "the server's cards do not give the book: $(cat "$dir/read-back.dat")"

# Three quiet cycles: nothing reported, no card rewritten, book and server as they were.
cp -r "$remote" "$dir/settled"; cp "$dir/book.dat" "$dir/settled.dat"
for cycle in 1 2 3; do
    vds sync || fail "quiet sync $cycle"
    out=$("$kov" --import "$dir/local/book" "$dir/book.dat") || fail "quiet import $cycle: $out"
    [ "$out" = "0 added, 0 shortened, 0 left out" ] || fail "quiet import $cycle: $out"
    out=$("$kov" --export vdir "$dir/local/book" "$dir/book.dat") || fail "quiet export $cycle: $out"
    [ "$out" = "0 written, 0 removed" ] || fail "quiet export $cycle: $out"
    vds sync || fail "quiet sync $cycle"
done
diff -r "$dir/settled" "$remote" >/dev/null || fail "a quiet cycle changed the server"
cmp -s "$dir/settled.dat" "$dir/book.dat" || fail "a quiet cycle changed the book"
# Nobody came back: Davis and Evans stay deleted on both sides.
! grep -q "Davis\|Evans" "$dir/book.dat" && ! grep -lq "apple-davis\|apple-evans" "$remote"/*.vcf ||
    fail "a deleted person came back"

# A phone file of 240 cards (no UID, as phones export them) into an empty folder: all 240
# reach the server, each card whole.
$py - "$dir/phone.vcf" <<'PY'
import sys
with open(sys.argv[1], "w", newline="") as f:
    for i in range(240):
        f.write("\r\n".join([
            "BEGIN:VCARD", "VERSION:3.0", f"N:Phone{i:03d};Pat;;;", f"FN:Pat Phone{i:03d}",
            f"TEL;type=CELL;type=VOICE;type=pref:+44 7700 900{i:03d}",
            f"EMAIL;type=INTERNET;type=HOME:pat{i}@example.org",
            f"item1.ADR;type=HOME;type=pref:;;{i} Mill Lane;Leeds;;LS{i % 30} 1AA;United Kingdom",
            "item1.X-ABADR:gb", f"NOTE:card {i}", "END:VCARD"]) + "\r\n")
PY
"$kov" --import "$dir/phone.vcf" "$dir/phone.dat" >"$dir/phone.out" || fail "phone import: $(cat "$dir/phone.out")"
[ "$(tail -1 "$dir/phone.out")" = "240 added, 0 shortened, 0 left out" ] || fail "phone import: $(cat "$dir/phone.out")"
mkdir "$dir/local/phone"
"$kov" --export vdir "$dir/local/phone" "$dir/phone.dat" >"$dir/phone.out" || fail "phone export: $(cat "$dir/phone.out")"
[ "$(cat "$dir/phone.out")" = "240 written, 0 removed" ] || fail "phone export: $(cat "$dir/phone.out")"
yes | vds discover; vds sync || fail "sync of the phone's folder: $(tail -3 "$dir/vdirsyncer.log")"
$py - "$dir/phone.vcf" "$(collection phone)" <<'PY' || fail "the phone's cards on the server"
import sys, vobject
from cards import by_uid, props
sent = {c.fn.value: c.serialize() for c in vobject.readComponents(open(sys.argv[1], newline="").read())}
held = {vobject.readOne(t).fn.value: t for t in by_uid(sys.argv[2]).values()}
assert sorted(held) == sorted(sent) and len(held) == 240, len(held)
for fn, text in sent.items():
    assert props(held[fn], skip=("UID",)) == props(text), (fn, props(held[fn], skip=("UID",)), props(text))
print("ok")
PY
echo "carddav: ok"
