#!/usr/bin/env bash
# Runs one Windows program as the Wine suites do: a 32-bit one as the i686 build it is (natively, or under qemu-i386
# in a private namespace where the kernel starts no 32-bit programs), in a prefix kept in build-win/wine-run between
# calls (WINE_RUN_DIR to choose another; delete the folder for a fresh one).
#
#   scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]     exits with the program's exit code
set -uo pipefail
[ $# -ge 1 ] || { echo "Usage: $0 PROGRAM.exe [ARGUMENTS...]" >&2; exit 2; }
# shellcheck source-path=SCRIPTDIR source=wine-env.sh
source "$(dirname "$0")/wine-env.sh"
wine_env_namespace "$0" "$@" || exit 1
wine_env_install || exit 1
dir=${WINE_RUN_DIR:-$WINE_ENV_ROOT/build-win/wine-run}
if [ -f "$dir/prefix/system.reg" ]; then
    dir=$(realpath "$dir")
    export HOME=$dir/home WINEPREFIX=$dir/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
else
    echo "wine-run: making the prefix in $dir (log: $dir.log)" >&2
    # The server it keeps for itself would hold this script's output open: it ends here, and the program starts one
    # of its own.
    wine_env_create "$dir" >"$dir.log" 2>&1 || { cat "$dir.log" >&2; exit 1; }
    wineserver -k
    wineserver -w
fi
[ -n "${DISPLAY:-}" ] || echo "wine-run: no DISPLAY; a window program needs one (xvfb-run -a $0 ...)" >&2
WINE_ENV_TIMEOUT=${WINE_RUN_TIMEOUT:-86400} wine_run "$@"
