#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest. Wine's own services, started on demand by
# the program, inherit its output handles; writing to a file keeps them from holding the
# pipe ctest reads, so ctest sees the test end.
log="$(mktemp)"
wine "$@" >"$log" 2>&1 </dev/null
rc=$?
cat "$log"
rm -f "$log"
exit $rc
