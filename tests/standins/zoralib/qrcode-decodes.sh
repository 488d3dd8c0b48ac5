#!/usr/bin/env bash
# The utility DLL's QR-code bitmaps decode to the text they were made of.
# usage: qrcode-decodes.sh PROBE.exe
set -u
probe="$1"
export LC_ALL=C.UTF-8  # the texts reach the probe as UTF-8 command-line arguments
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
rc=0
texts=("http://192.168.1.20:8200/MediaItems/12.mp4"
       "D:\\下载\\第10集 [高清].mp4"
       "it's \"quoted\" & 100%")
for i in "${!texts[@]}"; do
    text="${texts[$i]}"
    bmp="$dir/qr$i.bmp"
    (cd "$(dirname "$probe")" && wine "$probe" "$text" "Z:$bmp" >/dev/null 2>&1 </dev/null)
    if [ ! -s "$bmp" ]; then
        echo "FAIL: no bitmap for: $text"; rc=1; continue
    fi
    decoded="$(zbarimg --quiet --raw "$bmp" 2>/dev/null)"
    if [ "$decoded" != "$text" ]; then
        echo "FAIL: decoded [$decoded], expected [$text]"; rc=1
    else
        echo "ok: $text"
    fi
done
exit $rc
