# A private CUPS for the end-to-end tests: its own configuration, spool and logs under a
# directory, listening on a free loopback port, with PDF queues whose pages are read back.
# Source it, then: cupsd_require (skips, 77), cupsd_start DIR, cupsd_queue NAME PAPER,
# cupsd_wait_job QUEUE (sets $pdf), cupsd_stop. Needs root: its filters run as user lp.

cupsd_ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
cupsd_pid=""
cupsd_completed=0

cupsd_require() {
    for tool in cupsd lp lpadmin lpstat lpoptions pdfinfo pdftotext ps2pdf "$@"; do
        command -v "$tool" >/dev/null 2>&1 || PATH=$PATH:/usr/sbin command -v "$tool" >/dev/null 2>&1 || {
            echo "SKIP: $tool is not installed (apt-get install cups cups-client printer-driver-cups-pdf poppler-utils ghostscript)"
            exit 77
        }
    done
    [ -f "$cupsd_ppd" ] || { echo "SKIP: no $cupsd_ppd (apt-get install printer-driver-cups-pdf)"; exit 77; }
    [ "$(id -u)" = 0 ] || { echo "SKIP: a private cupsd runs its filters as user lp: root is needed"; exit 77; }
    export PATH=$PATH:/usr/sbin
}

cupsd_stop() {
    if [ -n "$cupsd_pid" ]; then
        kill "$cupsd_pid" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$cupsd_pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$cupsd_pid" 2>/dev/null
        cupsd_pid=""
    fi
}

# cupsd_start DIR: the server under DIR/cups, the queues' output in DIR/out; exports
# CUPS_SERVER. Returns non-zero when it does not start.
cupsd_start() {
    cupsd_dir=$1
    local c=$cupsd_dir/cups port
    mkdir -p "$c/spool" "$c/cache" "$c/state" "$c/tmp" "$c/ppd" "$cupsd_dir/out"
    chmod 0755 "$cupsd_dir" "$c"
    chgrp lp "$c/tmp" && chmod 1770 "$c/tmp"
    chmod 0777 "$cupsd_dir/out"
    cat >"$c/cups-files.conf" <<CONF
ServerRoot $c
RequestRoot $c/spool
CacheDir $c/cache
StateDir $c/state
TempDir $c/tmp
ErrorLog $c/error_log
AccessLog $c/access_log
PageLog $c/page_log
FileDevice Yes
CONF
    for _ in 1 2 3 4 5; do
        port=$((20000 + RANDOM % 40000))
        cat >"$c/cupsd.conf" <<CONF
ServerName localhost
Listen $c/cups.sock
Listen 127.0.0.1:$port
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
        cupsd -t -c "$c/cupsd.conf" -s "$c/cups-files.conf" >/dev/null 2>&1 || return 1
        cupsd -f -c "$c/cupsd.conf" -s "$c/cups-files.conf" </dev/null >"$c/cupsd.out" 2>&1 &
        cupsd_pid=$!
        export CUPS_SERVER=127.0.0.1:$port
        for _ in $(seq 50); do lpstat -r >/dev/null 2>&1 && break; sleep 0.1; done
        kill -0 "$cupsd_pid" 2>/dev/null && lpstat -r >/dev/null 2>&1 && return 0
        cupsd_stop
    done
    return 1
}

# cupsd_queue NAME PAPER [PPD]: a queue on that paper, its output in DIR/out/NAME.ps:
# PostScript through the PDF driver's PPD, or what the PPD given makes (cups-filters'
# generic PDF printer keeps a PDF job a PDF, its pages through pdftopdf alone).
cupsd_generic_pdf_ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
cupsd_queue() { lpadmin -p "$1" -E -v "file://$cupsd_dir/out/$1.ps" -P "${3:-$cupsd_ppd}" -o "PageSize=$2" 2>/dev/null; }

# cupsd_wait_printed QUEUE: the next job has been printed, into $cupsd_dir/out/QUEUE.ps.
cupsd_wait_printed() {
    cupsd_completed=$((cupsd_completed + 1))
    for _ in $(seq 300); do
        [ "$(lpstat -W completed -o 2>/dev/null | wc -l)" -ge "$cupsd_completed" ] && break
        sleep 0.1
    done
    [ "$(lpstat -W completed -o | wc -l)" -ge "$cupsd_completed" ] || return 1
    [ -s "$cupsd_dir/out/$1.ps" ]
}

# cupsd_wait_job QUEUE: the next job has been printed; its pages as a PDF in $pdf.
cupsd_wait_job() {
    cupsd_wait_printed "$1" || return 1
    pdf=$cupsd_dir/$1-$cupsd_completed.pdf
    local at
    at=$(head -c 4096 "$cupsd_dir/out/$1.ps" | grep -abo '%PDF-' | head -1 | cut -d: -f1)
    if [ -n "$at" ]; then  # a PDF, after the PJL job header of the generic PDF printer
        tail -c +$((at + 1)) "$cupsd_dir/out/$1.ps" >"$pdf" || return 1
    else
        ps2pdf "$cupsd_dir/out/$1.ps" "$pdf" || return 1
    fi
    rm -f "$cupsd_dir/out/$1.ps"
}

cupsd_error_log() { tail -20 "$cupsd_dir/cups/error_log" 2>/dev/null; }

# The start of a label-sheet test against its own cupsd: skips (77) without kov-sheet beside
# $kov or without the generic PDF printer; makes $dir (named after $1, with HOME inside it),
# removed at the end unless KEEP is set, after the command $2 if one is given; defines fail
# (its message, then cupsd's error log); and starts cupsd there.
cupsd_sheet_test() {
    [ -x "$(dirname "$kov")/kov-sheet" ] || { echo "SKIP: kov-sheet is not built (apt-get install libcairo2-dev)"; exit 77; }
    [ -f "$cupsd_generic_pdf_ppd" ] || { echo "SKIP: no $cupsd_generic_pdf_ppd (apt-get install cups-filters)"; exit 77; }
    dir=$(mktemp -d "${TMPDIR:-/tmp}/kov-$1.XXXXXX")
    export HOME=$dir/home
    mkdir -p "$HOME"
    trap "${2:+$2; }"'cupsd_stop; [ -n "${KEEP:-}" ] || rm -rf "$dir"' EXIT
    fail() {
        echo "FAIL: $1" >&2
        echo "--- cupsd error log:" >&2
        cupsd_error_log >&2
        exit 1
    }
    cupsd_start "$dir" || fail "cupsd did not start"
}
