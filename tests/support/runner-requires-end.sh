#!/usr/bin/env bash
# The test runner (tools/wine-run.sh, as ctest runs every test program) passes a test program
# only when it ran to its end: a program that dies of a stack overflow or ends its process in
# the middle of its tests fails although Wine may report its exit code as 0.
# usage: runner-requires-end.sh WINE-RUN.sh PROBE.exe
set -u
run="$1" probe="$2"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
failed=0
# test, the runner's expected result (pass/fail), and a line its output must hold
while read -r test expected line; do
    TAMREL_GTEST_PROGRAM=1 bash "$run" "$probe" --gtest_filter="RunnerProbe.$test" >"$out" 2>&1
    rc=$?
    got=pass; [ $rc -eq 0 ] || got=fail
    if [ "$got" != "$expected" ] || ! grep -qF -- "$line" "$out"; then
        echo "FAIL: RunnerProbe.$test: the runner answered $got (exit code $rc), expected $expected with \"$line\":"
        cat "$out"
        failed=1
    else
        echo "ok: RunnerProbe.$test: $got (exit code $rc)"
    fi
done <<'CASES'
Passes pass [  PASSED  ] 1 test.
Fails fail [  FAILED  ] RunnerProbe.Fails
OverflowsTheStack fail ended before its closing summary
OverflowsTheStackBesideAWorkerThread fail ended before its closing summary
EndsTheProcess fail ended before its closing summary
CASES
# What the runner guards against: the overflow beside a worker thread ends the program with
# exit code 0.
wine "$probe" --gtest_filter=RunnerProbe.OverflowsTheStackBesideAWorkerThread >/dev/null 2>&1 </dev/null
echo "(that program's own exit code under Wine: $?)"
exit $failed
