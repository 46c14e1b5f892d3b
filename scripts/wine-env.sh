#!/usr/bin/env bash
# A throw-away Wine environment for the Windows tests.
#
#   source scripts/wine-env.sh
#   wine_env_install              # Wine and what the tests need, only what is missing
#   wine_env_create DIR           # a fresh prefix in DIR (wiped first), with the variables below exported
#   wine_run PROGRAM.exe ARGS...  # runs a program in it, with a time limit
#
# or, from a shell: scripts/wine-env.sh DIR  — prepares DIR and prints the variables to export.
#
# After wine_env_create:
#   WINEPREFIX, HOME                 the prefix, and the scratch home that its Documents link points into
#   WINE_BITS                        32 or 64: the Windows programs this machine's Wine runs (see below)
#   WINE_DOCS_UNIX, WINE_DOCS_WIN    the user's documents folder ("Personal"), in both path forms
#   WINE_TEMP_UNIX, WINE_TEMP_WIN    the user's temporary folder (TEMP and TMP)
#
# The product is 32-bit. Wine runs 32-bit programs only where the kernel runs 32-bit Linux programs (the wine32
# loader is one); some virtual machines cannot. There WINE_BITS is 64, wine64 is installed as well, and the caller
# is expected to test an x86_64 build of the same sources. A 32-bit program started without a working wine32
# prints nothing and exits 0, so callers check results, not exit codes.

WINE_ENV_TIMEOUT=${WINE_ENV_TIMEOUT:-120}

wine_env__missing() {
    local p missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    echo "${missing[@]}"
}

wine_env__apt() {
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    echo "wine-env: installing $*" >&2
    $sudo apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

# Installs what is missing and sets WINE_BITS, WINELOADER and WINE (the loader to start programs with). Also the
# mingw compiler, posix thread model, for the test programs of the architecture that Wine runs here.
wine_env_install() {
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo=sudo
        $sudo dpkg --add-architecture i386
    fi
    local want=()
    read -ra want <<<"$(wine_env__missing wine wine32:i386 fonts-wine xvfb xauth xdotool imagemagick)"
    [ ${#want[@]} -eq 0 ] || wine_env__apt "${want[@]}" || return 1

    if /usr/lib/wine/wine --version >/dev/null 2>&1; then
        WINE_BITS=32
        WINELOADER=/usr/lib/wine/wine
        read -ra want <<<"$(wine_env__missing g++-mingw-w64-i686-posix libz-mingw-w64-dev)"
    else
        # wine32's loader is a 32-bit Linux program; this kernel will not start it.
        WINE_BITS=64
        WINELOADER=/usr/lib/wine/wine64
        read -ra want <<<"$(wine_env__missing wine64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev)"
    fi
    [ ${#want[@]} -eq 0 ] || wine_env__apt "${want[@]}" || return 1
    if ! "$WINELOADER" --version >/dev/null 2>&1; then
        echo "wine-env: neither the 32-bit nor the 64-bit Wine loader runs on this machine" >&2
        return 1
    fi
    WINE=$WINELOADER
    export WINE_BITS WINELOADER WINE
}

# The Windows form of a Unix path through Wine's Z: drive (the whole Unix file system).
wine_win_path() {
    local p
    p=$(realpath -m "$1")
    echo "Z:${p//\//\\}"
}

# Runs a Windows program (or a Wine builtin such as reg) in the prefix; gives up after WINE_ENV_TIMEOUT seconds.
wine_run() {
    timeout --kill-after=5 "$WINE_ENV_TIMEOUT" "$WINE" "$@"
}

# The registry view of the product's programs: a 32-bit program in a 64-bit prefix sees the 32-bit view.
wine_reg_view() {
    echo "/reg:$WINE_BITS"
}

wine_env_create() {
    local dir=$1
    [ -n "$dir" ] || { echo "wine_env_create: folder missing" >&2; return 1; }
    [ -n "${WINE:-}" ] || wine_env_install || return 1
    # A server left over from an earlier run of this prefix would keep the old registry.
    if [ -d "$dir/prefix" ]; then
        WINEPREFIX=$(realpath "$dir/prefix") wineserver -k 2>/dev/null || true
        WINEPREFIX=$(realpath "$dir/prefix") wineserver -w 2>/dev/null || true
    fi
    rm -rf "$dir"
    mkdir -p "$dir/home" "$dir/documents" "$dir/temp"
    dir=$(realpath "$dir")

    # HOME first: a fresh prefix links Documents, Desktop and the like into it.
    export HOME=$dir/home
    export WINEPREFIX=$dir/prefix
    export WINEDEBUG=-all
    # No offer to download Mono or Gecko: the tests need neither.
    export WINEDLLOVERRIDES="mscoree,mshtml="

    export WINE_DOCS_UNIX=$dir/documents WINE_TEMP_UNIX=$dir/temp
    WINE_DOCS_WIN=$(wine_win_path "$WINE_DOCS_UNIX")
    WINE_TEMP_WIN=$(wine_win_path "$WINE_TEMP_UNIX")
    export WINE_DOCS_WIN WINE_TEMP_WIN

    wine_run wineboot -i >/dev/null 2>&1 || { echo "wine-env: wineboot failed" >&2; return 1; }
    wineserver -w
    # One server for the whole run: starting one per program costs seconds each time.
    wineserver -p

    # Wine's own Tahoma and Marlett (fonts-wine; the title-bar glyphs), where this Wine does not find its font folder:
    # without them the windows are drawn with a wider fallback font.
    cp /usr/share/wine/fonts/{tahoma,tahomabd,marlett}.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    local fonts='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
    wine_run reg add "$fonts" /v "Tahoma (TrueType)" /t REG_SZ /d tahoma.ttf /f >/dev/null 2>&1
    wine_run reg add "$fonts" /v "Tahoma Bold (TrueType)" /t REG_SZ /d tahomabd.ttf /f >/dev/null 2>&1
    wine_run reg add "$fonts" /v "Marlett (TrueType)" /t REG_SZ /d marlett.ttf /f >/dev/null 2>&1

    # The shell rewrites "Shell Folders" from "User Shell Folders" whenever it resolves a folder, so both.
    local shell='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer'
    if ! { wine_run reg add "$shell\\Shell Folders" /v Personal /t REG_SZ /d "$WINE_DOCS_WIN" /f &&
        wine_run reg add "$shell\\User Shell Folders" /v Personal /t REG_EXPAND_SZ /d "$WINE_DOCS_WIN" /f &&
        wine_run reg add 'HKCU\Environment' /v TEMP /t REG_SZ /d "$WINE_TEMP_WIN" /f &&
        wine_run reg add 'HKCU\Environment' /v TMP /t REG_SZ /d "$WINE_TEMP_WIN" /f; } >/dev/null; then
        echo "wine-env: could not set the user's folders" >&2
        return 1
    fi
}

# Ends the prefix's server (and with it every program still running in the prefix).
wine_env_stop() {
    [ -n "${WINEPREFIX:-}" ] || return 0
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    [ $# -eq 1 ] || { echo "Usage: $0 DIR" >&2; exit 2; }
    wine_env_install
    wine_env_create "$1"
    wine_env_stop
    for v in HOME WINEPREFIX WINEDEBUG WINEDLLOVERRIDES WINELOADER WINE WINE_BITS WINE_DOCS_UNIX WINE_DOCS_WIN \
        WINE_TEMP_UNIX WINE_TEMP_WIN; do
        printf 'export %s=%q\n' "$v" "${!v}"
    done
fi
