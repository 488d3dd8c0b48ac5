#!/usr/bin/env bash
# A test program that crashes under this build's Wine prefix ends with the access
# violation's code (0xC0000005, seen by the shell as 5), and no crash debugger attached to
# it (winedbg would print its register dump and backtrace, or wait until the test timeout).
# usage: crash-exits.sh PROBE.exe
set -u
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
wine "$1" >"$out" 2>&1 </dev/null
rc=$?
if grep -qE '^(Register dump|Backtrace):' "$out"; then
    echo "FAIL: a crash debugger ran:"; cat "$out"; exit 1
fi
[ $rc -eq 5 ] || { echo "FAIL: exit code $rc, expected 5 (access violation)"; cat "$out"; exit 1; }
echo "ok: the crash ended the program with exit code $rc"
