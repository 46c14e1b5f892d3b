#!/usr/bin/env bash
# The installer under Wine as a user meets it: installers made by tessary-build, one installed silently and one
# walked through the wizard on a virtual desktop with a screenshot of each page, then cancelled, uninstalled by hand,
# a failing install and a damaged installer. Fails when a file is missing or an exit code is wrong; the screenshots
# are for a person to look at.
#
#   tests/wine/run-installer.sh NATIVE_BUILD WINE_PROGRAMS
#
# NATIVE_BUILD holds tessary-make-project, tessary-build, the data files and package-tool; WINE_PROGRAMS is the
# Windows build this machine's Wine runs (`make wine-programs`). Ends with "N passed, M failed".
# shellcheck disable=SC2317 # the test functions are called through wine_suite
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../../scripts/wine-env.sh
source "$(dirname "$0")/../../scripts/wine-env.sh"
wine_env_namespace "$0" "$@" || wine_abort "cannot prepare the 32-bit Wine"
wine_suite_args "$@"
stub=$programs/installer/installer.exe
[ -f "$stub" ] || wine_abort "no $stub (make wine-programs)"
out=$programs/wine-installer
wine_env_create "$out" || wine_abort "cannot create the Wine prefix"
trap wine_env_stop EXIT
# The checks below wait for every program of the prefix to end, which a server kept for the whole run never does:
# from here on the server comes and goes with the programs.
wineserver -k
wineserver -w
shots=$out/shots
work=$out/work
drive=$WINEPREFIX/drive_c
mkdir -p "$shots" "$work"
base=$WINE_DOCS_UNIX/Zizid\ Averovozos

# An installer as an author makes one: NAME TITLE MOVIE [LICENCE]; the installer is C:\NAME.exe.
make_installer() {
    local name=$1 title=$2 movie=$3 licence=${4:-} project
    project=$(LICENCE_TEXT=$licence OVERLAY_TEXT=$'Made for the Wine run\r\n' wine_make_project "$work/$name" "$movie" \
        "FileTitle=$title" 'BackgroundColor=$00804020' "ShowLicense=$([ -n "$licence" ] && echo 1 || echo 0)" \
        ShowText=1 URL=http://example.org/ "OutputFile=$name.exe") &&
        wine_build_installer "$project" "$drive/$name.exe"
}

echo "== installers"
examples=$native/data/examples
licence=$'Sea Breeze wallpaper licence\r\n\r\nYou may use this wallpaper on your own desktop, at home or at work.\r\nYou may not sell it or pass it on as your own.\r\n\r\nThe wallpaper comes as it is, without any warranty.'
make_installer sea "Sea Breeze" "$examples/demo.swf" "$licence" || wine_abort "cannot make sea.exe"
make_installer river "River Flow" "$examples/demo.flv" || wine_abort "cannot make river.exe"
# What no builder makes: a title that is no folder name, and a movie entry that cannot be inflated (refused before the
# first page, as a damaged installer).
make_installer hostile ".." "$examples/demo.swf" && wine_abort "tessary-build accepted the title '..'"
"$native/tests/installer/package-tool" pack "$drive/hostile.exe" "$stub" "$work/hostile/project.qvtx" \
    "$examples/demo.swf" || wine_abort "cannot make hostile.exe"
if ! make_installer broken "Broken Reef" "$examples/demo.swf" ||
    ! "$native/tests/installer/package-tool" damage "$drive/broken.exe" "$drive/damaged-entry.exe" entry:2; then
    wine_abort "cannot make damaged-entry.exe"
fi
# The program whole, its package cut short: the installer cannot read itself.
head -c $(($(stat -c %s "$drive/sea.exe") - 100)) "$drive/sea.exe" >"$drive/truncated.exe"

test_silent_install() {
    local code
    (cd "$drive" && wine_run river.exe /S '/LOG=C:\river.log' >/dev/null 2>&1)
    code=$?
    tr -d '\r' <"$drive/river.log" | sed 's/^/     /'
    # Stock Wine's Active Desktop answers "not implemented": files in place, exit 2. A Wine that sets it gives 0.
    wine_check "silent exit code is 0 or 2 (wallpaper not set) ($code)" test "$code" -eq 0 -o "$code" -eq 2
    local f
    for f in "River Flow.htm" Wallpaper.flv FLVPlayer.swf swfobject.js; do
        wine_check "silent install wrote $f" test -s "$base/River Flow/$f"
    done
    wine_check "page names the video player" \
        grep -q 'file=Wallpaper.flv&autostart=true&controlbar=none&repeat=always' "$base/River Flow/River Flow.htm"
    wine_check "no temporary file left" test -z "$(ls -A "$WINE_TEMP_UNIX")"
}

test_hostile_title() {
    local code
    (cd "$drive" && wine_run hostile.exe /S '/LOG=C:\hostile.log' >/dev/null 2>&1)
    code=$?
    wine_check "hostile title refused with exit 1 ($code)" test "$code" -eq 1
    wine_check "hostile title logged" grep -q 'cannot be used as a folder name' "$drive/hostile.log"
    wine_check "nothing written for it" test "$(ls "$base")" = "River Flow"
}

shot() { sleep "${2:-1.5}"; import -window root "$shots/$1.png"; }
# A program's first window on the virtual desktop, however long a busy machine takes to start it, then one shot
# once it has settled.
first_shot() { # shot name, the window's title
    wine_wait_window "$2" >/dev/null
    shot "$1" 2
}
# The window opens centred on the desktop. Its place is read off the first screenshot: the top 500 rows (above any
# taskbar) trimmed of the desktop's colour leave the window; its client area starts below the frame and title bar.
cx=0 cy=0
find_window() {
    local x y w h
    read -r x y w h < <(convert "$shots/$1.png" -crop 800x500+0+0 +repage -trim -format '%X %Y %w %h\n' info: |
        tr -d '+')
    cx=$((x + 3)) cy=$((y + 21))
    echo "     window at $x,$y, $w x $h (the desktop is 800 x 600)"
    # Centred: as much room left as right, above as below (give or take the frame and a taskbar).
    wine_check "the window is centred across" test $((800 - x - w - x)) -ge -2 -a $((800 - x - w - x)) -le 2
    wine_check "the window is centred down" test "$y" -ge 100 -a "$y" -le 140
}
click() { xdotool mousemove $((cx + $1)) $((cy + $2)) click 1; }
# Waits until every program of the prefix has ended, at most SECONDS; true when they have.
programs_end() { timeout "$1" wineserver -w; }

test_wizard() {
    WINEDEBUG=trace+process WINE_DESKTOP_LOG=$out/wizard.log wine_desktop 'C:\sea.exe'
    first_shot 1-welcome "Sea Breeze Setup Wizard"
    find_window 1-welcome
    xdotool key Return
    shot 2-licence
    click 10 255 # the agreement box
    shot 2-licence-agreed
    click 287 286 # Back
    shot 1-welcome-again
    xdotool key Return
    shot 2-licence-kept
    click 368 286 # Next
    shot 3-progress 0.8
    sleep 4
    shot 3-warning 0
    xdotool key Return
    shot 4-finish
    wine_check "wizard installed the page" test -s "$base/Sea Breeze/Sea Breeze.htm"
    wine_check "wizard installed the movie" test -s "$base/Sea Breeze/Wallpaper.swf"
    xdotool key Return # Finish, with the Display settings box ticked
    sleep 3
    programs_end 60
    wine_check "Finish started the Display settings" grep -q 'Control_RunDLL desk.cpl' "$out/wizard.log"
}

test_cancel() {
    wine_desktop 'C:\sea.exe'
    first_shot 5-before-cancel "Sea Breeze Setup Wizard"
    xdotool key Escape
    shot 5-confirm-exit
    xdotool key Return # Yes is the default
    programs_end 30
    wine_check "Cancel answered Yes ends the program" test $? -eq 0
}

test_uninstall_by_hand() {
    wine_check "the wizard left the uninstaller" test -s "$base/Sea Breeze/Uninstall.exe"
    wine_desktop "$WINE_DOCS_WIN\\Zizid Averovozos\\Sea Breeze\\Uninstall.exe" /UNINSTALL
    first_shot 8-uninstall-confirm "Uninstall wallpaper"
    xdotool key Return # Yes is the default
    shot 8-uninstall-done
    xdotool key Return # OK
    programs_end 30
    wine_check "the uninstall ends after its boxes" test $? -eq 0
    wine_check "the uninstall removed the wallpaper's folder" test ! -e "$base/Sea Breeze"
}

# The keyboard alone: Tab leaves the licence text for the agreement box, and the underlined letters work the finish
# page's check box and button.
test_keyboard() {
    WINE_DESKTOP_LOG=$out/keyboard.log wine_desktop 'C:\sea.exe'
    first_shot 9-keys-welcome "Sea Breeze Setup Wizard"
    xdotool key Return
    shot 9-keys-licence
    click 240 120 # into the licence text
    xdotool key Tab space # out of the text to the agreement box, which Space ticks
    shot 9-keys-agreed
    xdotool key Return # Next, enabled only by the agreement
    sleep 4
    shot 9-keys-warning 0
    xdotool key Return
    shot 9-keys-finish
    wine_check "Tab left the licence text: agreed and installed from the keyboard" \
        test -s "$base/Sea Breeze/Sea Breeze.htm"
    xdotool key alt+o # unticks the Display settings box
    shot 9-keys-unticked
    xdotool key alt+f
    programs_end 30
    wine_check "Alt+F finished" test $? -eq 0
    wine_check "Alt+O had unticked the Display settings" \
        test "$(grep -c 'Control_RunDLL desk.cpl' "$out/keyboard.log")" -eq 0
}

# An install that fails part of the way: a file stands where the wallpaper's folder must go.
test_failed_install() {
    mkdir -p "$base"
    printf 'not a folder' >"$base/Broken Reef"
    WINE_DESKTOP_LOG=$out/failed.log wine_desktop 'C:\broken.exe'
    first_shot 6-before-failure "Broken Reef Setup Wizard"
    xdotool key Return # Next
    sleep 4
    shot 6-error-box 0
    xdotool key Return # OK
    shot 6-not-installed
    wine_check "the failed install left the file in the folder's place as it was" \
        test "$(cat "$base/Broken Reef" 2>/dev/null)" = "not a folder"
    xdotool key Return # Finish
    programs_end 30
    wine_check "Finish after the failure ends the program" test $? -eq 0
    wine_check "and starts no Display settings" test "$(grep -c 'Control_RunDLL desk.cpl' "$out/failed.log")" -eq 0
    rm -f "$base/Broken Reef"
}

test_damaged_installer() {
    wine_desktop 'C:\truncated.exe'
    first_shot 7-damaged "Installer"
    xdotool key Return # OK
    programs_end 30
    wine_check "the damaged installer ends after its one box" test $? -eq 0
    # A movie entry that cannot be inflated: found before the first page, the same one box, nothing written.
    wine_desktop 'C:\damaged-entry.exe'
    first_shot 7-damaged-entry "Installer"
    xdotool key Return # OK
    programs_end 30
    wine_check "a damaged movie entry ends after the one box, before any page" test $? -eq 0
    wine_check "and writes nothing" test ! -e "$base/Broken Reef"
}

wine_display_start 800x600 || wine_abort "no X screen"
echo "screenshots in $shots"
wine_suite test_silent_install test_hostile_title test_wizard test_cancel test_uninstall_by_hand test_keyboard \
    test_failed_install test_damaged_installer
