#!/usr/bin/env bash
# Runs the demo host under Wine from the build's bin folder.
set -euo pipefail
BIN="$1"; shift
cd "$BIN"
wine ./tamrel-demo.exe "$@"
