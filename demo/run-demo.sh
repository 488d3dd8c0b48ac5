#!/usr/bin/env bash
# Runs the demo host under Wine from the build's bin folder, with the local web server
# holding the programmes it downloads. Everything started here is stopped on the way out.
# Its windows need a display: ./dev demo runs it on an X display of its own (DISPLAY and
# WINEPREFIX name it and its prefix).
set -euo pipefail
BIN="$1"; shift
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
RUN="$(cd "$BIN/.." && pwd)/demo-run"
SERVER="$ROOT/testsupport/loopback-server.sh"

rm -rf "$RUN"
mkdir -p "$RUN/data"
stop() { bash "$SERVER" stop "$RUN/server" >/dev/null 2>&1 || true; }
trap stop EXIT
bash "$SERVER" start "$RUN/server" 18900 >/dev/null
port="$(cat "$RUN/server/port")"
# The programmes: runs of 10-digit counters, so a byte at the wrong offset shows.
for programme in prog-a.bin:2500000 prog-b.bin:2000000 prog-c.bin:1500000 \
            prog-d.bin:3000000 prog-e.bin:2500000 prog-f.bin:2000000; do
    name="${programme%%:*}"; size="${programme##*:}"
    seq -f '%010.0f' 0 $(( size / 10 + 1 )) | tr -d '\n' | head -c "$size" >"$RUN/server/www/$name"
done

winpath() { echo "Z:$(echo "$1" | sed 's|/|\\|g')"; }
export TAMREL_DEMO_DATA="$(winpath "$RUN/data")" TAMREL_DEMO_WWW="$(winpath "$RUN/server/www")"
# The demo prints the paths of its pictures as the user names them from here.
export TAMREL_DEMO_SHOWN_FROM="$(winpath "$PWD")"
export TAMREL_DEMO_PORT="$port" TAMREL_DEMO_ANSI=0
[ -t 1 ] && TAMREL_DEMO_ANSI=1
cd "$BIN"
wine ./tamrel-demo.exe "$@"
