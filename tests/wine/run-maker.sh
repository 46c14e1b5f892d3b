#!/usr/bin/env bash
# The maker under Wine, driven as a user would: started with a project on its command line, the Output page
# chosen from the menu, the run box unticked and Generate pressed from the keyboard. The installer it writes must
# be byte for byte the one tessary-build.exe makes from the same project. Started with a movie, a video and a
# project it shows the Flash page's preview; screenshots of each go to the work folder for a person to look at.
#
#   tests/wine/run-maker.sh NATIVE_BUILD WINDOWS_BUILD
#
# Where this machine's Wine runs only 64-bit programs, the 64-bit copy in WINDOWS_BUILD/x64 is used (built here
# when missing). Ends with "N passed, M failed".
set -uo pipefail
[ $# -eq 2 ] || { echo "Usage: $0 NATIVE_BUILD WINDOWS_BUILD" >&2; exit 2; }
repo=$(realpath "$(dirname "$0")/../..")
native=$(realpath -m "$1")
win=$(realpath -m "$2")

passed=0
failed=0
check() { # description, then a command that must succeed
    local what=$1
    shift
    if "$@"; then
        echo "PASS  $what"
        passed=$((passed + 1))
    else
        echo "FAIL  $what"
        failed=$((failed + 1))
    fi
}
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

# shellcheck source=../../scripts/wine-env.sh
source "$repo/scripts/wine-env.sh"
wine_env_install || { echo "Wine could not be installed" >&2; failed=1; finish; }
programs=$win
if [ "$WINE_BITS" = 64 ]; then
    programs=$win/x64
    if [ ! -f "$programs/CMakeCache.txt" ]; then
        cmake -S "$repo" -B "$programs" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-x86_64.cmake" >/dev/null
    fi
    cmake --build "$programs" -j 2 --target tessary_exe installer_exe tessary-build >/dev/null ||
        { echo "cannot build the 64-bit programs" >&2; failed=1; finish; }
fi

env_dir=$win/wine-maker
wine_env_create "$env_dir" || { echo "cannot create the Wine prefix" >&2; failed=1; finish; }
trap wine_env_stop EXIT
work=$env_dir/work
shots=$work/shots
mkdir -p "$work/Maker" "$work/Projects" "$shots"

# The maker's folder as a user gets it: the program and its data files.
cp "$programs/maker/Tessary.exe" "$programs/tools/builder/tessary-build.exe" "$work/Maker/"
cp "$programs/installer/installer.exe" "$work/Maker/installer.dat"
cp "$native"/data/out/* "$work/Maker/"
cp "$native"/data/examples/demo.swf "$native"/data/examples/demo.flv "$work/Projects/"
maker=$(wine_win_path "$work/Maker")
projects=$(wine_win_path "$work/Projects")

cat >"$work/Projects/sea.ini" <<INI
[MetaData]
Version=3
GUID={3B5E9A10-64C2-4D7F-8E13-A0B2C4D6E8F0}

[FlashFiles]
Count=1
Flash0=$projects\\demo.swf

[Settings]
FileTitle=Sea
BackgroundColor=clNavy
TransparentBackground=0
ShowLicense=1
ShowText=1
URL=http://www.tessary.example/
TextColor=clYellow
TextBGColor=clBlack
TextBGTransparent=0
OutputFile=$projects\\maker.exe
Loop=1

INI
printf 'Use it kindly.\r\n' >"$work/Projects/licence.txt"
printf 'Made with Quorvex Tessary\r\n' >"$work/Projects/text.txt"
"$native/tools/project/tessary-make-project" "$work/Projects/sea.qvtx" "$work/Projects/sea.ini" \
    "$work/Projects/licence.txt" "$work/Projects/text.txt"

display=:$((120 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'wine_env_stop; kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 2
shot() { import -window root -crop 800x600+0+0 +repage "$shots/$1.png"; }
start_maker() { # the argument for the command line
    "$WINE" explorer /desktop=maker,800x600 "$maker\\Tessary.exe" "$1" >>"$work/maker.log" 2>&1 &
    maker_pid=$!
    sleep 8
    xdotool mousemove 250 12 click 1 # activate the window by its caption
    sleep 1
}
wait_for_file() { # path, seconds: true once the file is there and its size has held still for a second
    local last=-1 size
    for _ in $(seq 1 "$2"); do
        size=$(stat -c %s "$1" 2>/dev/null || echo -1)
        [ "$size" -gt 0 ] && [ "$size" = "$last" ] && return 0
        last=$size
        sleep 1
    done
    return 1
}
stop_maker() {
    xdotool key alt+F4
    sleep 2
    kill "$maker_pid" 2>/dev/null || true
    sleep 1
}

# Generate from the keyboard: F10 opens the menu bar; Options > Output; the focus is then on the default
# button, Shift+Tab reaches the run box, Space unticks it and Enter presses Generate.
start_maker "$projects\\sea.qvtx"
shot maker-project
xdotool key F10; sleep 0.5; xdotool key Right Down Down Down Return; sleep 1.5
xdotool key shift+Tab; sleep 0.3; xdotool key space; sleep 0.5
shot maker-output-ready
xdotool key Return
# The work runs beside the window: wait for the installer to be written whole, then for the window to have taken
# the last log lines and enabled its controls again.
wait_for_file "$work/Projects/maker.exe" 120
sleep 2
shot maker-generated
# File > Save Project, then File > Open Project of the saved file: the caption follows the file's name.
xdotool key F10; sleep 0.5; xdotool key Down Down Down Return; sleep 2
xdotool type --delay 30 "$projects\\saved.qvtx"; sleep 0.5; xdotool key Return; sleep 2
xdotool key F10; sleep 0.5; xdotool key Down Down Return; sleep 2
xdotool type --delay 30 "$projects\\saved.qvtx"; sleep 0.5; xdotool key Return; sleep 2
shot maker-reopened
stop_maker
check "File > Save Project wrote the project" test -s "$work/Projects/saved.qvtx"
check "the saved project holds the window's values" \
    bash -c '"$1" --list "$2" | grep -qx "  FileTitle=Sea"' _ "$native/tools/builder/tessary-build" \
    "$work/Projects/saved.qvtx"
check "the maker wrote the installer" test -s "$work/Projects/maker.exe"

# The builder writes to the project's own output path, as the maker did: set the maker's file aside first.
mv "$work/Projects/maker.exe" "$work/Projects/from-maker.exe" 2>/dev/null
WINE_ENV_TIMEOUT=120 wine_run "$maker\\tessary-build.exe" "$projects\\sea.qvtx" >"$work/builder.log" 2>&1
check "tessary-build.exe wrote the installer" test -s "$work/Projects/maker.exe"
check "the maker's installer is byte for byte the builder's" \
    cmp "$work/Projects/from-maker.exe" "$work/Projects/maker.exe"
check "it starts with installer.dat" cmp -n "$(stat -c %s "$work/Maker/installer.dat")" "$work/Maker/installer.dat" \
    "$work/Projects/from-maker.exe"

for name in swf flv qvtx; do
    start_maker "$projects\\$( [ $name = qvtx ] && echo sea.qvtx || echo demo.$name )"
    shot "maker-cmdline-$name"
    stop_maker
done
# Screen density: on a 144-dpi screen the maker lays itself out half as large again (a client area 744 pixels wide,
# which the 800-pixel desktop holds), not at its 96-dpi size; at 96 dpi it keeps its own size. (Wine gives every
# program the screen's dpi, aware or not, so this shows the scaling, not the manifest.)
window_width() { # the width of the maker's window, frame included
    xdotool search --name "Quorvex Tessary" 2>/dev/null | head -1 |
        xargs -r xdotool getwindowgeometry 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'
}
width96=""
start_maker "$projects\\sea.qvtx"
width96=$(window_width)
stop_maker
wine_run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
# The screen's dpi is read when the server starts.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
start_maker "$projects\\sea.qvtx"
width144=$(window_width)
shot maker-144dpi
stop_maker
check "at 96 dpi the window is its own size (${width96:-none} pixels wide)" \
    test "${width96:-0}" -ge 496 -a "${width96:-0}" -lt 600
check "at 144 dpi the window is laid out half as large again (${width144:-none} pixels wide)" \
    test "${width144:-0}" -ge 744 -a "${width144:-0}" -lt 800
echo "screenshots in $shots"
finish
