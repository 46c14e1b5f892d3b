#!/usr/bin/env bash
# Every Wine suite of the Windows programs, in turn: the unit tests of the Windows-only code and silent installs
# (tests/e2e/run.sh), the installer's wizard driven with the keyboard and mouse (tests/wine/run-installer.sh), the
# maker generating from the keyboard (tests/wine/run-maker.sh), and the live wallpaper host between a fake shell and
# a recording runtime (tests/live/run-live.sh). Ends with "N passed, M failed".
#
#   scripts/wine-tests.sh NATIVE_BUILD WINE_PROGRAMS
#
# WINE_PROGRAMS is the Windows build this machine's Wine runs, with the Windows-only code's test programs in
# win32-tests/: `make wine-programs` builds it (where the kernel runs no 32-bit programs, a 64-bit copy made from the
# same sources; what ships is always the i686 build). Each suite logs to WINE_PROGRAMS/wine-logs.
set -uo pipefail
[ $# -eq 2 ] || { echo "Usage: $0 NATIVE_BUILD WINE_PROGRAMS" >&2; exit 2; }
repo=$(realpath "$(dirname "$0")/..")
# shellcheck source-path=SCRIPTDIR source=wine-env.sh
source "$repo/scripts/wine-env.sh"
# One namespace for every suite where 32-bit programs run under qemu.
wine_env_namespace "$0" "$@" || { echo "wine-tests: cannot prepare the 32-bit Wine" >&2; exit 1; }
built=$(wine_env_describe)
echo "$built"
native=$(realpath -m "$1")
programs=$(realpath -m "$2")

passed=0
failed=0
suite() { # name, script: the suite's cases and their summary line, added to the total
    local name=$1 script=$2 log
    log=$programs/wine-logs/$(basename "$script" .sh).log
    echo "== $name"
    "$script" "$native" "$programs" >"$log" 2>&1
    local rc=$? line
    # Its cases, each failure with its problems below it.
    awk '/^(PASS|FAIL|NOTE|ABORT) / { shown = 1; print "   " $0; next } /^ / && shown { print "   " $0; next }
         { shown = 0 }' "$log"
    line=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -1)
    if [ -z "$line" ] || { [ $rc -ne 0 ] && [ "$(echo "$line" | cut -d' ' -f3)" = 0 ]; }; then
        echo "   $name ended with exit code $rc and no count of its failures; the end of its log:"
        tail -20 "$log" | sed 's/^/   | /'
        failed=$((failed + 1))
        line=""
    fi
    if [ -n "$line" ]; then
        passed=$((passed + $(echo "$line" | cut -d' ' -f1)))
        failed=$((failed + $(echo "$line" | cut -d' ' -f3)))
    fi
}

mkdir -p "$programs/wine-logs"
suite "Windows code and silent installs" "$repo/tests/e2e/run.sh"
suite "installer wizard" "$repo/tests/wine/run-installer.sh"
suite "maker" "$repo/tests/wine/run-maker.sh"
suite "live wallpaper host" "$repo/tests/live/run-live.sh"
echo "Screenshots: $programs/wine-installer/shots, $programs/wine-maker/work/shots"
echo "$built"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
