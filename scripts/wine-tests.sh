#!/usr/bin/env bash
# Every Wine suite of the Windows programs, in turn: the unit tests of the Windows-only code and silent installs
# (tests/e2e), the installer's wizard driven with the keyboard and mouse (tests/wine/run-installer.sh), and the maker
# generating from the keyboard (tests/wine/run-maker.sh), and the live wallpaper host between a fake shell and a
# recording runtime (tests/live/run-live.sh). Ends with "N passed, M failed".
#
#   scripts/wine-tests.sh NATIVE_BUILD WINDOWS_BUILD
#
# Where the kernel runs no 32-bit programs (and so no 32-bit Wine), the suites test a 64-bit copy of the Windows
# build made from the same sources in WINDOWS_BUILD/x64; the product itself stays the i686 build.
set -uo pipefail
[ $# -eq 2 ] || { echo "Usage: $0 NATIVE_BUILD WINDOWS_BUILD" >&2; exit 2; }
repo=$(realpath "$(dirname "$0")/..")
native=$(realpath -m "$1")
win=$(realpath -m "$2")

# shellcheck source=wine-env.sh
source "$repo/scripts/wine-env.sh"
wine_env_install || { echo "Wine could not be installed"; echo "0 passed, 1 failed"; exit 1; }
programs=$win
if [ "$WINE_BITS" = 64 ]; then
    programs=$win/x64
    cmake -S "$repo" -B "$programs" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-x86_64.cmake" >/dev/null &&
        cmake --build "$programs" -j "$(nproc)" --target tessary_exe installer_exe tessary-build >/dev/null ||
        { echo "cannot build the 64-bit copy"; echo "0 passed, 1 failed"; exit 1; }
fi
cmake --build "$native" -j "$(nproc)" --target make-test-installer >/dev/null

passed=0
failed=0
count() { # log file: adds its "N passed, M failed" line, or its ok/FAIL lines
    local line
    line=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$1" | tail -1)
    if [ -n "$line" ]; then
        passed=$((passed + $(echo "$line" | cut -d' ' -f1)))
        failed=$((failed + $(echo "$line" | cut -d' ' -f3)))
    else
        passed=$((passed + $(grep -c '^ok ' "$1")))
        failed=$((failed + $(grep -c '^FAIL ' "$1")))
    fi
}
suite() { # name, log, command...
    local name=$1 log=$2
    shift 2
    echo "== $name"
    "$@" >"$log" 2>&1
    local rc=$?
    grep -E '^(PASS|FAIL|ok|NOTE)' "$log" | sed 's/^/   /'
    count "$log"
    if [ $rc -ne 0 ] && ! grep -qE '^(FAIL|[0-9]+ passed, [1-9])' "$log"; then
        echo "   $name ended with exit code $rc; the end of its log:"
        tail -20 "$log" | sed 's/^/   | /'
        failed=$((failed + 1))
    fi
}

mkdir -p "$win/wine-logs"
suite "Windows code and silent installs" "$win/wine-logs/e2e.log" "$repo/tests/e2e/run.sh" "$native" "$win"
suite "installer wizard" "$win/wine-logs/installer.log" \
    "$repo/tests/wine/run-installer.sh" "$native" "$programs" "$win/wine-installer"
suite "maker" "$win/wine-logs/maker.log" "$repo/tests/wine/run-maker.sh" "$native" "$win"
suite "live wallpaper host" "$win/wine-logs/live.log" "$repo/tests/live/run-live.sh" "$win"
echo "Screenshots: $win/wine-installer/shots, $win/wine-maker/work/shots"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
