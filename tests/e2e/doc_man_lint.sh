#!/usr/bin/env bash
# The manual pages render without a single warning (mandoc -T lint when it is there too).
set -u
doc="$(cd "$(dirname "$0")/../../doc" && pwd)"
# A minimised system may have a man that only says so: skip unless it renders a page.
probe=$(printf '.TH PROBE 1\n.SH NAME\nprobe \\- works\n' | LC_ALL=C.UTF-8 man -l - 2>/dev/null)
if ! command -v man >/dev/null 2>&1 || ! echo "$probe" | grep -q 'probe - works'; then
    echo "SKIP: man is not installed (apt-get install man-db)"
    exit 77
fi
status=0
for page in "$doc"/kov.1 "$doc"/kovset.1; do
    for width in 80 60; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=$width man --warnings -l "$page" 2>&1 >/dev/null)
        if [ -n "$warnings" ]; then
            echo "FAIL: $page at $width columns:"
            echo "$warnings"
            status=1
        fi
    done
    if ! LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" | grep -q '^NAME'; then
        echo "FAIL: $page does not render"
        status=1
    fi
    if command -v mandoc >/dev/null 2>&1; then
        if ! mandoc -T lint -W warning "$page"; then
            echo "FAIL: mandoc -T lint $page"
            status=1
        fi
    fi
done
exit $status
