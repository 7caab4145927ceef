#!/usr/bin/env bash
# --help and the manual pages agree: the same keys with the same words, the same version,
# and every section a Linux user looks for.
set -u
kov=$1
kovset=$2
doc="$(cd "$(dirname "$0")/../../doc" && pwd)"
status=0
fail() { echo "FAIL: $*"; status=1; }

# "key<TAB>action" for every key line of --help (two blanks, the key, two or more blanks, the action).
help_keys() {
    "$1" --help | awk '/^Keys /{on=1; next} on && /^  [^ ]/ {
        line = substr($0, 3); i = match(line, /   */)
        print substr(line, 1, i - 1) "\t" substr(line, i + RLENGTH) }
        on && !/^  /{on=0}'
}
# The same from a page's KEYS section: each .TP, its .B line and the line after it.
page_keys() {
    awk '/^\.SH /{on = ($0 ~ /^\.SH KEYS/); next}
        on && /^\.TP/{getline k; getline a; sub(/^\.B /, "", k); gsub(/"/, "", k)
            gsub(/\\-/, "-", k); gsub(/\\-/, "-", a); print k "\t" a}' "$1"
}
page_version() { sed -n 's/^\.TH [^"]*"[^" ]* \([^"]*\)".*/\1/p' "$1"; }

for pair in "$kov:kov.1" "$kovset:kovset.1"; do
    program=${pair%%:*}
    page=$doc/${pair##*:}
    name=$(basename "$page" .1)
    helps=$(help_keys "$program")
    pages=$(page_keys "$page")
    [ -n "$helps" ] || fail "$name --help lists no keys"
    if [ "$helps" != "$pages" ]; then
        fail "$name --help and the KEYS section of $page differ:"
        diff <(echo "$helps") <(echo "$pages")
    fi
    long=$("$program" --help | awk 'length($0) > 79')
    [ -z "$long" ] || fail "$name --help has lines over 79 characters: $long"
    version=$("$program" --version)
    [ "$version" = "$name $(page_version "$page")" ] || fail "$name --version says '$version', $page says '$(page_version "$page")'"
    for section in NAME SYNOPSIS DESCRIPTION KEYS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
        grep -q "^\.SH \"\?$section\"\?\$" "$page" || fail "$page has no $section section"
    done
done
for variable in QELSNO QELPRG KOV_PRN KOV_LPT1 KOV_LPT2 NO_COLOR ESCDELAY; do
    grep -q "$variable" "$doc/kov.1" || fail "kov.1 does not name $variable"
    "$kov" --help | grep -q "$variable" || fail "kov --help does not name $variable"
done
grep -q KOVBASE.TXT "$doc/kov.1" || fail "kov.1 does not name KOVBASE.TXT"
# The label sheets' options in both, --offset with its directions in the README as in kov.1.
readme="$(dirname "$doc")/README.md"
for option in labels envelopes sheets; do
    grep -q "^\.B.* \\\\-\\\\-$option" "$doc/kov.1" || fail "the SYNOPSIS of kov.1 does not show --$option"
    "$kov" --help | grep -qE "^       kov --$option( |\$)" || fail "the usage of kov --help does not show --$option"
done
for option in start copies outline offset align filter category order repeat from preview; do
    grep -q "\\\\-\\\\-$option" "$doc/kov.1" || fail "kov.1 does not give --$option"
    grep -q -- "--$option" "$readme" || fail "the README does not give --$option"
done
grep -q 'millimetres to move everything right and down (negative: left and up)' "$doc/kov.1" || fail "kov.1 does not give --offset's directions"
tr '\n' ' ' <"$readme" | grep -q 'moves everything by millimetres for a printer that prints off (X to the right and Y down; negative values move it left and up)' ||
    fail "the README does not give --offset's directions"
for option in import export; do
    grep -q "^\.B.* \\\\-\\\\-$option" "$doc/kov.1" || fail "the SYNOPSIS of kov.1 does not show --$option"
    "$kov" --help | grep -q "^       kov --$option " || fail "the usage of kov --help does not show --$option"
done
exit $status
