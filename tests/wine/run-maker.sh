#!/usr/bin/env bash
# The maker under Wine, driven as a user would: started with a project on its command line, the Output page
# chosen from the menu, the run box unticked and Generate pressed from the keyboard. The installer it writes must
# be byte for byte the one tessary-build.exe makes from the same project. Started with a movie, a video and a
# project it shows the Flash page's preview; screenshots of each go to the work folder for a person to look at.
#
#   tests/wine/run-maker.sh NATIVE_BUILD WINE_PROGRAMS
#
# WINE_PROGRAMS is the Windows build this machine's Wine runs (`make wine-programs`). Ends with "N passed, M failed".
# shellcheck disable=SC2317 # the test functions are called through wine_suite
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../../scripts/wine-env.sh
source "$(dirname "$0")/../../scripts/wine-env.sh"
wine_env_namespace "$0" "$@" || wine_abort "cannot prepare the 32-bit Wine"
wine_suite_args "$@"
[ -f "$programs/maker/Tessary.exe" ] || wine_abort "no $programs/maker/Tessary.exe (make wine-programs)"
env_dir=$programs/wine-maker
wine_env_create "$env_dir" || wine_abort "cannot create the Wine prefix"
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

sea=$(LICENCE_TEXT=$'Use it kindly.\r\n' OVERLAY_TEXT=$'Made with Quorvex Tessary\r\n' \
    wine_make_project "$work/Projects/sea" "$projects\\demo.swf" FileTitle=Sea BackgroundColor=clNavy ShowLicense=1 \
    ShowText=1 URL=http://www.tessary.example/ TextColor=clYellow TextBGTransparent=0 \
    "OutputFile=$projects\\maker.exe") || wine_abort "tessary-make-project failed"
sea=$(wine_win_path "$sea")

wine_display_start 1024x768 || wine_abort "no X screen"
shot() { import -window root -crop 800x600+0+0 +repage "$shots/$1.png"; }
start_maker() { # the argument for the command line
    WINE_DESKTOP_LOG=$work/maker.log wine_start_maker "$maker\\Tessary.exe" "$1"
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
    wine_stop_maker
    sleep 1
}

# Generate from the keyboard: F10 opens the menu bar; Options > Output; the focus is then on the default
# button, Shift+Tab reaches the run box, Space unticks it and Enter presses Generate.
test_generate_from_the_keyboard() {
    start_maker "$sea"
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
    wine_check "File > Save Project wrote the project" test -s "$work/Projects/saved.qvtx"
    wine_check "the saved project holds the window's values" \
        bash -c '"$1" --list "$2" | grep -qx "  FileTitle=Sea"' _ "$native/tools/builder/tessary-build" \
        "$work/Projects/saved.qvtx"
    wine_check "the maker wrote the installer" test -s "$work/Projects/maker.exe"
}

# The builder writes to the project's own output path, as the maker did: set the maker's file aside first.
test_the_builder_makes_the_same_installer() {
    mv "$work/Projects/maker.exe" "$work/Projects/from-maker.exe" 2>/dev/null
    WINE_ENV_TIMEOUT=120 wine_run "$maker\\tessary-build.exe" "$sea" >"$work/builder.log" 2>&1
    wine_check "tessary-build.exe wrote the installer" test -s "$work/Projects/maker.exe"
    wine_check "the maker's installer is byte for byte the builder's" \
        cmp "$work/Projects/from-maker.exe" "$work/Projects/maker.exe"
    wine_check "it starts with installer.dat" \
        cmp -n "$(stat -c %s "$work/Maker/installer.dat")" "$work/Maker/installer.dat" "$work/Projects/from-maker.exe"
}

# For a person to look at: the preview of each kind of file given on the command line.
test_files_on_the_command_line() {
    local file
    for file in demo.swf demo.flv 'sea\project.qvtx'; do
        start_maker "$projects\\$file"
        shot "maker-cmdline-${file##*.}"
        stop_maker
    done
}

# Screen density: on a 144-dpi screen the maker lays itself out half as large again (a client area 744 pixels wide,
# which the 800-pixel desktop holds), not at its 96-dpi size; at 96 dpi it keeps its own size. (Wine gives every
# program the screen's dpi, aware or not, so this shows the scaling, not the manifest.)
window_width() { # the width of the maker's window, frame included
    xdotool search --name "Quorvex Tessary" 2>/dev/null | head -1 |
        xargs -r xdotool getwindowgeometry 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'
}
test_screen_density() {
    local width96 width144
    start_maker "$sea"
    width96=$(window_width)
    stop_maker
    wine_run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
    # The screen's dpi is read when the server starts.
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    start_maker "$sea"
    width144=$(window_width)
    shot maker-144dpi
    stop_maker
    wine_check "at 96 dpi the window is its own size (${width96:-none} pixels wide)" \
        test "${width96:-0}" -ge 496 -a "${width96:-0}" -lt 600
    wine_check "at 144 dpi the window is laid out half as large again (${width144:-none} pixels wide)" \
        test "${width144:-0}" -ge 744 -a "${width144:-0}" -lt 800
}

echo "screenshots in $shots"
wine_suite test_generate_from_the_keyboard test_the_builder_makes_the_same_installer test_files_on_the_command_line \
    test_screen_density
