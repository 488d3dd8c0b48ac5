#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest. Wine's own services, started on demand by
# the program, inherit its output handles; writing to a file keeps them from holding the
# pipe ctest reads, so ctest sees the test end.
#
# A program that must show its windows on a real display (a SCREEN test: TAMREL_SCREEN_TEST
# set by its test properties) runs on the display and in the prefix `./dev test` starts and
# names in TAMREL_SCREEN_DISPLAY and TAMREL_SCREEN_PREFIX; without them it fails at once
# instead of making windows no one can see.
#
# A test program (TAMREL_GTEST_PROGRAM set) passes only when it ran to its end, which gtest's
# closing summary shows: a program that dies of a stack overflow, or whose process some call
# ends in the middle of its tests, may leave with exit code 0 under Wine, and every test after
# that point would go unrun unnoticed.
if [ -n "${TAMREL_SCREEN_TEST:-}" ]; then
    display="${TAMREL_SCREEN_DISPLAY:-}" prefix="${TAMREL_SCREEN_PREFIX:-}"
    if [ -z "$display" ] || [ -z "$prefix" ]; then
        echo "FAIL: this test shows windows on a real display; run it through './dev test'" \
             "(e.g. './dev test -R NAME'), which starts one, or set TAMREL_SCREEN_DISPLAY (an X" \
             "display such as :81) and TAMREL_SCREEN_PREFIX (a Wine prefix with the X11 driver)" >&2
        exit 1
    fi
    if [ ! -S "/tmp/.X11-unix/X${display#:}" ]; then
        echo "FAIL: no X server listens on display $display (TAMREL_SCREEN_DISPLAY)" >&2
        exit 1
    fi
    if [ ! -f "$prefix/system.reg" ]; then
        echo "FAIL: $prefix (TAMREL_SCREEN_PREFIX) is no Wine prefix" >&2
        exit 1
    fi
    export DISPLAY="$display" WINEPREFIX="$prefix"
    # The prefix's desktop must run before the program makes its first window; with it
    # running this costs a fraction of a second.
    wineserver -p >/dev/null 2>&1
    wine cmd /c exit >/dev/null 2>&1 </dev/null
fi
log="$(mktemp)"
wine "$@" >"$log" 2>&1 </dev/null
rc=$?
cat "$log"
if [ -n "${TAMREL_GTEST_PROGRAM:-}" ]; then
    if ! grep -qE '^\[==========\] [0-9]+ tests? from [0-9]+ test (suites?|cases?) ran\.' "$log"; then
        echo "FAIL: the test program ended before its closing summary (exit code $rc): it crashed" \
             "(a stack overflow may end a program with exit code 0 under Wine) or ended its process" \
             "in the middle of a test; the last test it started is the last '[ RUN      ]' line above"
        [ $rc -ne 0 ] || rc=1
    elif [ $rc -eq 0 ] && ! grep -qE '^\[  PASSED  \] [0-9]+ tests?\.' "$log"; then
        echo "FAIL: the test program's summary reports no pass, yet it exited with code 0"
        rc=1
    fi
fi
rm -f "$log"
exit $rc
