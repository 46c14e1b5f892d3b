#!/usr/bin/env bash
# Installs the Debian packages a make target needs, only those that are missing.
# Usage: scripts/deps.sh GROUP...   (groups: build, win, pictures, help, npm, wine, browser, fuzz, signing,
# bench)
set -euo pipefail

pkgs_for() {
    case "$1" in
    build) echo "build-essential cmake zlib1g-dev googletest libgtest-dev" ;;
    win) echo "g++-mingw-w64-i686 libz-mingw-w64-dev" ;;
    pictures) echo "imagemagick pigz zopfli" ;;
    help) echo "fp-utils" ;;
    wine) echo "wine wine32:i386 xvfb xdotool imagemagick xauth" ;;
    npm) echo "nodejs npm" ;;
    browser) echo "chromium nodejs npm" ;;
    fuzz) echo "clang libclang-rt-14-dev" ;;
    signing) echo "openssl osslsigncode" ;;
    bench) echo "ffmpeg pigz gzip time nsis" ;;
    *) echo "deps.sh: unknown group $1" >&2; exit 2 ;;
    esac
}

want=()
for group in "$@"; do
    if [ "$group" = wine ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        need_i386=1
    fi
    for p in $(pkgs_for "$group"); do
        # Node.js may come from elsewhere with its own npm; a working command is as good as the package.
        case "$p" in
        nodejs) command -v node >/dev/null 2>&1 && continue ;;
        npm) command -v npm >/dev/null 2>&1 && continue ;;
        esac
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
            want+=("$p")
        fi
    done
done

[ ${#want[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
if [ -n "${need_i386:-}" ]; then
    $SUDO dpkg --add-architecture i386
fi
echo "Installing: ${want[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${want[@]}" >/dev/null
