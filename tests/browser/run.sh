#!/usr/bin/env bash
# Installs two wallpapers with the real install sequence into a scratch documents folder, a Flash movie with the
# overlay link and a looping Flash video, then plays each page in headless Chromium with Ruffle: once with Ruffle's
# script put in front of the page (as a browser with the Ruffle extension would), once as the live wallpaper host
# plays it (the base folder mapped to its https host, live/RuffleBootstrap.js run at document creation).
# Usage: tests/browser/run.sh NATIVE_BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work="$build/browser-test"
rm -rf "$work"
mkdir -p "$work/config" "$work/Documents" "$work/tmp" "$work/shots"
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
# Chromium keeps its profile and sockets in the temporary folder, and a socket's path has a short limit (about
# 107 bytes): a clone at a deep path would make Chromium abort. A short folder of its own, removed on exit.
browser_tmp=$(mktemp -d /tmp/tessary-browser-XXXXXX)
trap 'rm -rf "$browser_tmp"' EXIT
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$work/Documents" >"$work/config/user-dirs.dirs"

examples="$build/data/examples"
out="$build/data/out"
# The stub is never run here: the install runs natively, so the headers of a 32-bit Windows program (what the
# builder asks of a stub: MZ, the PE signature, an i386 executable image, a PE32 optional header) stand in for
# installer.exe, and for the live host, which is never run either. The data folder holds the live files as dist/
# does, so the install writes the Ruffle files into the base folder itself.
{
    printf 'MZ'
    head -c 58 /dev/zero
    printf '\100\000\000\000PE\000\000\114\001'
    head -c 16 /dev/zero
    printf '\002\001\013\001'
} >"$work/stub.dat"
data="$work/data"
mkdir -p "$data"
cp "$out"/* "$data"/
"$root/scripts/assemble-live.sh" "$data/live" "$work/stub.dat"

make_project() { # name title movie loop showtext
    cat >"$work/$1.ini" <<INI
[MetaData]
Version=3
GUID={7D3C1E52-96AB-4F0E-8D21-5B7A0C9E4F13}

[FlashFiles]
Count=1
Flash0=$3

[Settings]
FileTitle=$2
BackgroundColor=\$00203040
TransparentBackground=0
ShowLicense=0
ShowText=$5
URL=http://www.tessary.example/
TextColor=clRed
TextBGColor=clWhite
TextBGTransparent=0
OutputFile=$work/$1.exe
Loop=$4

INI
    printf 'Made with Quorvex Tessary\r\n' >"$work/$1.txt"
    "$build/tools/project/tessary-make-project" "$work/$1.qvtx" "$work/$1.ini" /dev/null "$work/$1.txt"
    "$build/tools/builder/tessary-build" "$work/$1.qvtx" --stub "$work/stub.dat" --data "$data" >/dev/null
    "$build/tests/browser/tessary-install-here" "$work/$1.exe" "$work/$1.log"
}

failed=0
passed=0
check() { # title expect extra...
    local title=$1 expect=$2 live=""
    shift 2
    case " $* " in *" --live "*) live=" live" ;; esac
    if TMPDIR="$browser_tmp" XDG_CONFIG_HOME="$browser_tmp" node "$root/tests/browser/check-wallpaper.mjs" "$work/Documents/Zizid Averovozos/$title" "$title.htm" \
        --expect "$expect" "$@" --shots "$work/shots/$title$live"; then
        passed=$((passed + 1))
    else
        echo "browser test: the $expect wallpaper \"$title\" did not play as it should (shots in $work/shots/$title$live)"
        failed=$((failed + 1))
    fi
}

make_project movie "Demo Movie" "$examples/demo.swf" 0 1
make_project video "Demo Video" "$examples/demo.flv" 1 0
check "Demo Movie" movie --overlay
check "Demo Video" video --loop
base="$work/Documents/Zizid Averovozos"
for file in TessaryLive.exe ruffle/ruffle.js; do
    if [ ! -f "$base/$file" ]; then
        echo "browser test: the install did not write $file into the base folder"
        failed=$((failed + 1))
    fi
done
check "Demo Movie" movie --overlay --live
check "Demo Video" video --loop --live
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
