#!/usr/bin/env bash
# The round trip with a real contacts server: a Radicale of our own on a free loopback port,
# vdirsyncer between it and a vdir, kov's import, an address edited in the full screen, the
# vdir export and a sync back. On the server exactly the edited card changed, only in its
# address; its EMAIL, PHOTO and BDAY are intact.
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
cat >"$dir/radicale.conf" <<CONF
[server]
hosts = 127.0.0.1:$port
[auth]
type = none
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

# Three people with e-mail, photo and birthday, put on the server through a first sync.
card() {
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%s\r\nN:%s;%s;;;\r\nFN:%s %s\r\nEMAIL;TYPE=home:%s@example.org\r\n' "$1" "$2" "$3" "$3" "$2" "$1"
    printf 'BDAY:1970-01-0%s\r\nPHOTO;ENCODING=b;TYPE=GIF:R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7\r\n' "$4"
    printf 'ADR;TYPE=home:;;%s Quay;Cork;;T1%s;Ireland\r\nTEL;TYPE=cell:0123 45%s\r\nEND:VCARD\r\n' "$4" "$4" "$4"
}
card ann-1 Young Ann 1 >"$dir/local/book/ann-1.vcf"
card bob-2 Brown Bob 2 >"$dir/local/book/bob-2.vcf"
card cy-3 Cole Cy 3 >"$dir/local/book/cy-3.vcf"
yes | vds discover || fail "vdirsyncer discover: $(tail -3 "$dir/vdirsyncer.log")"
vds sync || fail "first sync: $(tail -3 "$dir/vdirsyncer.log")"
remote=$(find "$dir/collections" -type d -path '*ann/book' | head -1)
[ -n "$remote" ] && [ "$(ls "$remote"/*.vcf 2>/dev/null | wc -l)" = 3 ] || fail "the server does not hold the three cards"
cp -r "$remote" "$dir/before"

# A fresh local side from the server, imported into a new book.
rm -rf "$dir/local/book" "$dir/status"; mkdir -p "$dir/local/book" "$dir/status"
yes | vds discover; vds sync || fail "sync from the server"
"$kov" --import "$dir/local/book" "$dir/book.dat" >"$dir/import.out" || fail "import: $(cat "$dir/import.out")"
grep -q "^3 added" "$dir/import.out" || fail "import: $(cat "$dir/import.out")"

# Bob (first in name order: Brown, Cole, Young) moves house in the full screen.
tt_start -x 80 -y 25 -C "$dir" -- "$kov" book.dat
tt_wait_for "book.dat has 3 entries" || tt_fail "no list"
tt_keys Tab
tt_wait_for "F1" || tt_fail "no edit screen"
tt_keys F2 F2 F1
tt_type "9 Harbour Row"
tt_keys Enter
for _ in 1 2 3 4 5 6; do sleep 0.1; tt_keys F2; done
tt_wait_for "book.dat has 3 entries" || tt_fail "no list after the edit"
tt_keys Escape
tt_wait_exit || tt_fail "kov did not end"
grep -q "9 Harbour Row" "$dir/book.dat" || fail "the edit is not in the book"

"$kov" --export vdir "$dir/local/book" "$dir/book.dat" >"$dir/export.out" || fail "export: $(cat "$dir/export.out")"
grep -q "^1 written, 0 removed" "$dir/export.out" || fail "export: $(cat "$dir/export.out")"
vds sync || fail "sync back: $(tail -3 "$dir/vdirsyncer.log")"

# The server's copies: two unchanged byte for byte, Bob's changed in its address alone.
$py - "$dir/before" "$remote" <<'PY' || fail "the server's cards"
import os, sys, vobject
before, after = sys.argv[1], sys.argv[2]
names = sorted(n for n in os.listdir(after) if n.endswith(".vcf"))
assert names == sorted(n for n in os.listdir(before) if n.endswith(".vcf")), names
changed = [n for n in names if open(os.path.join(before, n), "rb").read() != open(os.path.join(after, n), "rb").read()]
assert len(changed) == 1, changed
old = vobject.readOne(open(os.path.join(before, changed[0])).read())
new = vobject.readOne(open(os.path.join(after, changed[0])).read())
assert new.uid.value == "bob-2", new.uid.value
def props(card):
    return sorted((k, str(c.value), sorted(c.params.items())) for k, v in card.contents.items() for c in v
                  if k not in ("adr",) and not k.startswith("x-kov-"))
assert props(old) == props(new), (props(old), props(new))
assert new.adr.value.street.split("\n")[0] == "9 Harbour Row", new.adr.value.street
assert old.adr.value.code == new.adr.value.code == "T12"
for k in ("email", "photo", "bday"):
    assert k in new.contents, k
print("ok")
PY
echo "carddav: ok"
