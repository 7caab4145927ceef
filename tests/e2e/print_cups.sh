#!/usr/bin/env bash
# Printing through a real CUPS: a private cupsd (its own configuration, socket, spool and
# logs under a temporary directory) with PDF queues on A4 and on Letter paper. Labels of
# 14 a sheet for 28 entries make exactly 2 sheets whose lines stand 12 points apart from
# the top margin, the right column where the pitch puts it; a page of quick prints is one
# sheet. No run ends with a blank sheet (laser labels filling their sheets, 100 roll
# labels, a queue named by lp:QUEUE), while a printer set to a file still gets the double
# form feed; the text starts a quarter inch from the edge on a queue whose driver has a
# left margin as on one without; lines cut at the paper's edge and a paused queue are
# named on the separator row; a job to a queue that does not exist is refused with lp's
# reason; an export to a printer prints every character; a server that never answers
# shows the countdown, and one that is down is named so. Skips (77) where CUPS, its PDF
# driver, poppler, ghostscript or perl are not installed. KEEP=1 leaves the temporary
# directory (configuration, logs, the PDFs) for a look afterwards.
kov=$1
. "$(dirname "$0")/lib/tmux.sh"
tt_require_tmux

. "$(dirname "$0")/lib/cupsd.sh"
cupsd_require cupsdisable cupsenable pdftoppm perl od
ppd=$cupsd_ppd

dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-cups.XXXXXX")
# A home of its own: a user's ~/.cups/lpoptions would choose another default queue.
export HOME=$dir/home
mkdir -p "$HOME"
hung_pid=""
trap 'tt_cleanup; cupsd_stop; [ -n "$hung_pid" ] && kill "$hung_pid" 2>/dev/null; [ -n "$KEEP" ] || rm -rf "$dir"' EXIT
fail() {
    echo "--- cupsd error log:" >&2
    cupsd_error_log >&2
    tt_fail "$1"
}

# The server: everything under $dir/cups. Clients reach it on a loopback port (lpoptions
# cannot read a queue's paper through a socket of a non-standard name).
cupsd_start "$dir" || fail "cupsd did not start"

# Two PDF queues (the PDF driver's PPD; the filter's output goes to a file of ours).
for q in A4 Letter; do cupsd_queue "$q" "$q" || fail "lpadmin $q"; done
lpoptions -p Letter -l | grep -q '^PageSize/.*\*Letter' || fail "the Letter queue's paper"

# 28 entries, every label line holding text. Fields: first, last, address 1 to 4,
# telephone, greeting, postal code.
{
    printf '%3d %3d %3d %3d %3d %3d@' 28 48 96 31 4 14
    for i in $(seq -w 1 28); do
        printf 'F%s @M\201ller%s @%s High St @Town%s @Shire%s @Land%s @555 %s @Dear F @P%s @' \
            "$i" "$i" "$i" "$i" "$i" "$i" "$i" "$i"
    done
} >"$dir/book.dat"

# wait_job QUEUE: the next job has been printed; its pages as a PDF in $pdf.
wait_job() { cupsd_wait_job "$1" || fail "job $cupsd_completed was not printed to $1"; }
pages() { pdfinfo "$1" | awk '/^Pages:/ { print $2 }'; }

# check_lines PDF TOP CPI LINES...: on every page, each word stands on a line 12 points
# below the one before, counted from the top margin; the lines with text are the ones
# listed (any, when none are). With RIGHT set, every line's right column starts RIGHT
# characters of the pitch after its first word. (The boxes pdftotext gives the filter's
# glyphs are not exact enough to place every word on its column.)
check_lines() {
    local pdf=$1 top=$2 cpi=$3
    shift 3
    pdftotext -bbox "$pdf" - | awk -v top="$top" -v cpi="$cpi" -v want="$*" -v right="${RIGHT:-}" '
        function fail(why) { print "page " page ": " why; bad = 1; exit 1 }
        function near(v) { return (v - int(v + 0.5)) <= 0.02 && (int(v + 0.5) - v) <= 0.02 }
        function finish(   i, l, list, col, first, rights) {
            if (page == 0) return
            if (n == 0) fail("no text")
            for (i = 1; i <= n; i++) if (!(wl[i] in left) || wx[i] < left[wl[i]]) left[wl[i]] = wx[i]
            for (i = 1; i <= n; i++) {
                col = (wx[i] - left[wl[i]]) * cpi / 72
                if (col >= 39.5 && (!(wl[i] in first) || col < first[wl[i]])) first[wl[i]] = col
            }
            if (right != "") {
                rights = 0
                for (l in first) {
                    rights++
                    if (first[l] - right > 0.25 || right - first[l] > 0.25) fail("the right column of line " l " starts at " first[l])
                }
                if (rights == 0) fail("no right column")
            }
            if (want != "") {
                list = ""
                for (l = 0; l <= 200; l++) if (l in left) list = list (list == "" ? "" : " ") l
                if (list != want) fail("text on lines " list ", not " want)
            }
        }
        /<page / { finish(); page++; n = 0; delete left; delete wl; delete wx }
        /<word / {
            match($0, /xMin="[^"]*"/); x = substr($0, RSTART + 6, RLENGTH - 7) + 0
            match($0, /yMin="[^"]*"/); y = substr($0, RSTART + 6, RLENGTH - 7) + 0
            match($0, /yMax="[^"]*"/); y = (y + substr($0, RSTART + 6, RLENGTH - 7)) / 2
            # The middle of a word stands within its line of 12 points, the same way on every line.
            line = (y - top) / 12
            if (line < 0) fail("a word at y " y " is above the top margin " top)
            within = line - int(line)
            if (n == 0 && page == 1) first_within = within
            if (within < 0.05 || within > 0.95 || within - first_within > 0.01 || first_within - within > 0.01)
                fail("a word at y " y " is off the 12-point lines below the top margin " top)
            n++; wl[n] = int(line); wx[n] = x
        }
        END { if (!bad) finish(); exit bad }' || fail "$pdf: lines or columns out of place"
}

# The lines of a sheet of 14 labels: a line of top margin, then 7 rows of 5 lines, 4 apart.
label_lines=""
for r in 0 1 2 3 4 5 6; do for l in 0 1 2 3 4; do label_lines="$label_lines $((1 + 9 * r + l))"; done; done
label_lines=${label_lines# }

for q in A4 Letter; do
    lpadmin -d "$q"
    case $q in
        # A4 has room for half an inch above the text; Letter's 11 inches leave 24 points
        # for both margins. The right column starts one character past the column width.
        A4) top=36 pitch_key=F1 cpi=10 right=41 ;;
        Letter) top=12 pitch_key=F3 cpi=17 right=69 ;;
    esac
    tt_start -C "$dir" -e "HOME=$HOME" -e "CUPS_SERVER=$CUPS_SERVER" -- "$kov" book.dat
    tt_wait_for "book.dat has 28 entries" || fail "no list ($q)"

    # F2, F5 (laser labels, 14 a sheet), F1 (LPT1), Enter, the pitch.
    tt_keys F2
    tt_wait_for "Select desired routine" || fail "no routine menu ($q)"
    tt_keys F5
    tt_wait_for "Where do you want to send the output?" || fail "no destination menu ($q)"
    tt_keys F1
    tt_wait_for "Ensure printer 1 is on" || fail "no printer-ready prompt ($q)"
    tt_keys Enter
    tt_wait_for "Select desired pitch" || fail "no pitch question ($q)"
    tt_keys "$pitch_key"
    tt_wait_for "has 28 entries" || fail "list not back after the labels ($q)"
    wait_job "$q"
    [ "$(pages "$pdf")" = 2 ] || fail "28 labels of 14 a sheet made $(pages "$pdf") sheets on $q"
    RIGHT=$right check_lines "$pdf" "$top" "$cpi" "$label_lines"
    [ "$(pdfinfo "$pdf" | awk '/^Page size:/ { print $3 "x" $5 }')" = "$([ $q = A4 ] && echo 595x842 || echo 612x792)" ] ||
        fail "the sheets are not $q"

    # Seven quick prints of nine lines: 63 lines and the form feed, one sheet.
    for _ in 1 2 3 4 5 6 7; do tt_keys p; done
    wait_job "$q"
    [ "$(pages "$pdf")" = 1 ] || fail "a page of quick prints made $(pages "$pdf") sheets on $q"
    quick_lines=""
    for e in 0 1 2 3 4 5 6; do for l in 0 1 2 3 4 5 6; do quick_lines="$quick_lines $((9 * e + l))"; done; done
    check_lines "$pdf" "$top" 10 "${quick_lines# }"

    # One more quick print is gathered and printed when the program ends.
    tt_keys p
    tt_keys Escape
    status=$(tt_wait_exit) || fail "kov did not end ($q)"
    [ "$status" = 0 ] || fail "exit status $status ($q)"
    wait_job "$q"
    [ "$(pages "$pdf")" = 1 ] || fail "the last quick print made $(pages "$pdf") sheets on $q"
    tt_cleanup
done

# ---- The runs that ended with a blank sheet, the left margin, notices and waits ----
lpadmin -d A4
# A queue on A4 whose driver has a quarter-inch left margin (its imageable area).
sed 's|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: "18 0 595 842"|' "$ppd" >"$dir/margin.ppd"
grep -q '^\*ImageableArea A4/A4: "18 0' "$dir/margin.ppd" || fail "no A4 area in $ppd"
cupsd_queue Margin A4 "$dir/margin.ppd" || fail "lpadmin Margin"

# make_book N FILE [LONG]: N entries; LONG gives every entry the longest fourth address
# line and postal code, so that the right column's fifth line is 45 characters long.
make_book() {
    local a4=Land pc=P
    [ -n "${3:-}" ] && a4=$(printf 'C%.0s' $(seq 29)) && pc=$(printf 'Q%.0s' $(seq 11))
    {
        printf '%3d %3d %3d %3d %3d %3d@' "$1" 48 96 31 4 14
        for i in $(seq -w 1 "$1"); do
            printf 'F%s @Name%s @%s High St @Town%s @Shire%s @%s @555 %s @Dear F @%s @' "$i" "$i" "$i" "$i" "$i" "$a4" "$i" "$pc"
        done
    } >"$dir/$2"
}

# ink PDF PAGE: "left top right bottom" of the ink on the page, in points (at 144 dpi).
ink() {
    pdftoppm -f "$2" -l "$2" -r 144 -gray "$1" 2>/dev/null | {
        read -r _; read -r w _; read -r _
        od -An -v -tu1 -w"$w" | awk '
            { for (i = 1; i <= NF; i++) if ($i < 128) { x = i - 1; if (!seen || x < l) l = x; if (!seen || x > r) r = x; if (!seen) t = NR - 1; b = NR - 1; seen = 1 } }
            END { if (!seen) print "none"; else printf "%.1f %.1f %.1f %.1f\n", l / 2, t / 2, (r + 1) / 2, (b + 1) / 2 }'
    }
}
# ink_lines PDF PAGE: how many lines of text the page holds (bands of ink rows).
ink_lines() {
    pdftoppm -f "$2" -l "$2" -r 72 -gray "$1" 2>/dev/null | {
        read -r _; read -r w _; read -r _
        od -An -v -tu1 -w"$w" | awk '{ inked = 0; for (i = 1; i <= NF; i++) if ($i < 128) { inked = 1; break }
                                      if (inked && !before) n++; before = inked } END { print n + 0 }'
    }
}

# start_kov BOOK [-e NAME=VALUE]...: kov on the book, the list shown.
start_kov() {
    local book=$1
    shift
    tt_start -C "$dir" -e "HOME=$HOME" -e "CUPS_SERVER=$CUPS_SERVER" "$@" -- "$kov" "$book"
    tt_wait_for "entries" || fail "no list for $book"
}
# laser_labels DESTINATION_KEY: F2 of the print menu, no filter, no leading spaces.
laser_labels() {
    tt_keys F2
    tt_wait_for "Select desired routine" || fail "no routine menu"
    tt_keys F2
    tt_wait_for "Enter string" || fail "no filter question"
    tt_keys Enter
    tt_wait_for "How many spaces?" || fail "no leading-spaces question"
    tt_type 0
    tt_keys Enter
    tt_wait_for "Where do you want to send the output?" || fail "no destination menu"
    tt_keys "$1"
    tt_wait_for "Ensure printer" || fail "no printer-ready prompt"
    tt_keys Enter
    tt_wait_for "entries" || fail "list not back after the labels"
}
end_kov() {
    tt_keys Escape
    status=$(tt_wait_exit) || fail "kov did not end"
    [ "$status" = 0 ] || fail "exit status $status"
    tt_cleanup
}
separator_row() { tt_row 22; }

# Laser labels of 7 and 14 entries fill their sheets: one and two sheets, no blank one.
# The 7 go to the queue without margins and, named by lp:QUEUE, to the one with a quarter
# inch: the text starts at the same place, a quarter inch from the paper's edge.
make_book 7 seven.dat
start_kov seven.dat -e KOV_LPT2=lp:Margin
laser_labels F1
wait_job A4
[ "$(pages "$pdf")" = 1 ] || fail "7 laser labels made $(pages "$pdf") sheets"
plain_left=$(ink "$pdf" 1 | cut -d' ' -f1)
laser_labels F2
wait_job Margin
[ "$(pages "$pdf")" = 1 ] || fail "7 laser labels to lp:Margin made $(pages "$pdf") sheets"
margin_left=$(ink "$pdf" 1 | cut -d' ' -f1)
awk -v a="$plain_left" -v b="$margin_left" 'BEGIN { exit !(a >= 18 && a <= 19.5 && b - a < 0.6 && a - b < 0.6) }' ||
    fail "the text starts $plain_left points from the edge without a driver's margin, $margin_left with one"
end_kov

# The printer set to a file keeps the double form feed of a full last sheet.
start_kov seven.dat -e "KOV_LPT1=$dir/lpt1.txt"
laser_labels F1
[ "$(tail -c 2 "$dir/lpt1.txt" | od -An -tx1 | tr -d ' ')" = 0c0c ] || fail "the file does not end with two form feeds"
end_kov

make_book 14 fourteen.dat
start_kov fourteen.dat
laser_labels F1
wait_job A4
[ "$(pages "$pdf")" = 2 ] || fail "14 laser labels made $(pages "$pdf") sheets"
end_kov

# 100 roll labels: 900 lines, the last label's text on the last line of the 14th sheet.
make_book 100 hundred.dat
start_kov hundred.dat
tt_keys F2
tt_wait_for "Select desired routine" || fail "no routine menu"
tt_keys F1
tt_wait_for "Enter string" || fail "no filter question"
tt_keys Enter
tt_wait_for "Where do you want to send the output?" || fail "no destination menu"
tt_keys F1
tt_wait_for "Ensure printer" || fail "no printer-ready prompt"
tt_keys Enter
tt_wait_for "entries" || fail "list not back after the roll labels"
wait_job A4
[ "$(pages "$pdf")" = 14 ] || fail "100 roll labels made $(pages "$pdf") sheets, not 14"
end_kov

# Labels of 14 a sheet at pitch 10 whose right column is 45 characters long: on A4 the
# line is cut, and the separator row says so.
make_book 14 long.dat long
start_kov long.dat
tt_keys F2
tt_wait_for "Select desired routine" || fail "no routine menu"
tt_keys F5
tt_wait_for "Where do you want to send the output?" || fail "no destination menu"
tt_keys F1
tt_wait_for "Ensure printer" || fail "no printer-ready prompt"
tt_keys Enter
tt_wait_for "Select desired pitch" || fail "no pitch question"
tt_keys F1
tt_wait_for "7 lines cut at the paper's edge: pitch 12 or 17 fits them" || fail "no word of the cut lines: $(separator_row)"
wait_job A4
end_kov

# A comma export of 7 entries to LPT1: one long line, wrapped at the 80 characters of A4.
start_kov seven.dat
tt_keys F7
tt_wait_for "(For a line feed, press z)" || fail "no separator question"
tt_type ,
tt_wait_for "Enter name of file to write" || fail "no file name question"
tt_type exported.txt
tt_keys Enter
tt_wait_gone "Enter name of file to write" || fail "the export box stayed"
tt_keys F7
tt_wait_for "(For a line feed, press z)" || fail "no separator question"
tt_type ,
tt_wait_for "Enter name of file to write" || fail "no file name question"
tt_type LPT1
tt_keys Enter
wait_job A4
bytes=$(wc -c <"$dir/exported.txt")
[ "$(pages "$pdf")" = 1 ] || fail "the export made $(pages "$pdf") sheets"
[ "$(ink_lines "$pdf" 1)" = $(((bytes + 79) / 80)) ] || fail "the export of $bytes bytes printed $(ink_lines "$pdf" 1) lines"
end_kov

# A queue that does not exist: lp refuses the job, and its reason is shown.
start_kov seven.dat -e KOV_PRN=lp:Nowhere
tt_keys p f
tt_wait_for "Printing to PRN failed." || fail "no word of the refused job: $(tt_capture)"
tt_wait_for "lp: Error - The printer or class does not exist." || fail "lp's reason not shown: $(tt_capture)"
tt_keys Enter
tt_wait_for "entries" || fail "list not back after the refused job"
end_kov

# A paused queue takes the job and holds it: said once for the job.
cupsdisable A4
start_kov seven.dat
tt_keys p f
tt_wait_for "queue A4 is paused and holds the job" || fail "no word of the paused queue: $(separator_row)"
separator_row | grep -q "holds the job;" && fail "the paused queue named twice: $(separator_row)"
cupsenable A4
wait_job A4
end_kov

# A server that takes connections and never answers: the countdown within 2 seconds, on
# the row above the separator; then the terminal goes away and kov ends without waiting.
perl -MIO::Socket::INET -e '
    my $s = IO::Socket::INET->new(Listen => 5, LocalAddr => "127.0.0.1", LocalPort => 0, ReuseAddr => 1) or die;
    open(my $f, ">", $ARGV[0]) or die; print $f $s->sockport, "\n"; close $f;
    my @held; while (1) { push @held, $s->accept }' "$dir/hung.port" &
hung_pid=$!
for _ in $(seq 50); do [ -s "$dir/hung.port" ] && break; sleep 0.1; done
[ -s "$dir/hung.port" ] || fail "the silent server did not start"
tt_start -C "$dir" -e "HOME=$HOME" -e "CUPS_SERVER=127.0.0.1:$(cat "$dir/hung.port")" -- "$kov" seven.dat
tt_wait_for "entries" || fail "no list"
tt_keys p f
tt_wait_for "Waiting for CUPS: " 2 || fail "no waiting notice within 2 seconds: $(tt_row 21)"
tt_row 21 | grep -q "^ Waiting for CUPS: 5[89] s left" || fail "the notice is not on row 21: $(tt_row 21)"
tt_cleanup
kill "$hung_pid" 2>/dev/null
hung_pid=""

# cupsd not running: said in plain words.
cupsd_stop
start_kov seven.dat
tt_keys p f
tt_wait_for "the print service is not running" || fail "cupsd down not named: $(tt_capture)"
tt_keys Enter
end_kov
echo "PASS"
