#!/bin/bash
# End-to-end run of the installer under Wine: builds two wallpaper installers from a built installer program,
# installs one silently and walks the other through the wizard on a virtual desktop, taking a screenshot of each
# page. Fails when a file is missing or an exit code is wrong; the screenshots are for a person to look at.
#
#   tests/wine/run-installer.sh NATIVE_BUILD WINDOWS_BUILD OUT_DIR
#
# NATIVE_BUILD holds tests/installer/make-test-installer, WINDOWS_BUILD holds installer/installer.exe. Where the
# kernel cannot run 32-bit programs there is no 32-bit Wine loader: give a build made with
# cmake/mingw-x86_64.cmake then (the same sources as a 64-bit program).
# Needs: wine, xvfb (Xvfb), xdotool, imagemagick (import).
set -euo pipefail

native=$(realpath "$1")
windows=$(realpath "$2")
out=$(realpath -m "$3")
maker="$native/tests/installer/make-test-installer"
stub="$windows/installer/installer.exe"
[[ -x "$maker" && -f "$stub" ]] || { echo "missing $maker or $stub" >&2; exit 2; }

if /usr/lib/wine/wine --version >/dev/null 2>&1; then
    loader=/usr/lib/wine/wine
else
    loader=/usr/lib/wine/wine64
    if ! i686-w64-mingw32-objdump -f "$stub" 2>/dev/null | grep -q x86-64 &&
        ! x86_64-w64-mingw32-objdump -f "$stub" 2>/dev/null | grep -q x86-64; then
        echo "this machine has no 32-bit Wine loader; build the installer with cmake/mingw-x86_64.cmake" >&2
        exit 2
    fi
fi
wineserver=/usr/lib/wine/wineserver

rm -rf "$out"
mkdir -p "$out/home" "$out/shots"
export HOME="$out/home" WINEPREFIX="$out/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
failures=0
check() { # description, then a command that must succeed
    local what=$1
    shift
    if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

echo "== prefix"
timeout 300 "$loader" wineboot -i >"$out/wineboot.log" 2>&1
"$wineserver" -w
drive="$WINEPREFIX/drive_c"
mkdir -p "$drive/TessaryDocs" "$drive/TessaryTemp"
# Wine's own Tahoma and Marlett (title-bar glyphs), where this Wine does not find its font folder by itself.
cp /usr/share/wine/fonts/{tahoma,tahomabd,marlett}.ttf "$drive/windows/Fonts/" 2>/dev/null || true
# The shell rewrites Shell Folders from User Shell Folders when it resolves a folder, so both are set.
cat >"$out/setup.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders]
"Personal"="C:\\TessaryDocs"

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders]
"Personal"="C:\\TessaryDocs"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts]
"Tahoma (TrueType)"="tahoma.ttf"
"Tahoma Bold (TrueType)"="tahomabd.ttf"
"Marlett (TrueType)"="marlett.ttf"

[HKEY_CURRENT_USER\Environment]
"TEMP"="C:\\TessaryTemp"
"TMP"="C:\\TessaryTemp"
REG
reg="$out/setup.reg"
"$loader" regedit /S "Z:${reg//\//\\}" >/dev/null 2>&1
"$wineserver" -w

echo "== installers"
licence=$'Sea Breeze wallpaper licence\r\n\r\nYou may use this wallpaper on your own desktop, at home or at work.\r\nYou may not sell it or pass it on as your own.\r\n\r\nThe wallpaper comes as it is, without any warranty.'
"$maker" "$stub" "$drive/sea.exe" "Sea Breeze" swf "$licence"
"$maker" "$stub" "$drive/river.exe" "River Flow" flv
"$maker" "$stub" "$drive/hostile.exe" ".." swf
"$maker" "$stub" "$drive/damaged-entry.exe" "Broken Reef" damaged
# The program whole, its package cut short: the installer cannot read itself.
head -c $(($(stat -c %s "$drive/sea.exe") - 100)) "$drive/sea.exe" >"$drive/truncated.exe"
base="$drive/TessaryDocs/Zizid Averovozos"

echo "== silent install"
cd "$drive"
set +e
timeout 120 "$loader" river.exe /S '/LOG=C:\river.log' >/dev/null 2>&1
code=$?
set -e
cat river.log | tr -d '\r' | sed 's/^/     /'
# Stock Wine's Active Desktop answers "not implemented": files in place, exit 2. A Wine that sets it gives 0.
check "silent exit code is 0 or 2 (wallpaper not set) ($code)" test "$code" -eq 0 -o "$code" -eq 2
for f in "River Flow.htm" Wallpaper.flv FLVPlayer.swf swfobject.js; do
    check "silent install wrote $f" test -s "$base/River Flow/$f"
done
check "page names the video player" grep -q 'file=Wallpaper.flv&autostart=true&controlbar=none&repeat=always' \
    "$base/River Flow/River Flow.htm"
check "no temporary file left" test -z "$(ls -A "$drive/TessaryTemp")"

set +e
timeout 120 "$loader" hostile.exe /S '/LOG=C:\hostile.log' >/dev/null 2>&1
code=$?
set -e
check "hostile title refused with exit 1 ($code)" test "$code" -eq 1
check "hostile title logged" grep -q 'cannot be used as a folder name' hostile.log
check "nothing written for it" test "$(ls "$base")" = "River Flow"

echo "== wizard"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 800x600x24 >"$out/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 2
shot() { sleep "${2:-1.5}"; import -window root "$out/shots/$1.png"; }
# The window opens centred on the desktop. Its place is read off the first screenshot: the top 500 rows (above any
# taskbar) trimmed of the desktop's colour leave the window; its client area starts below the frame and title bar.
cx=0 cy=0
find_window() {
    local x y w h
    read -r x y w h < <(convert "$out/shots/$1.png" -crop 800x500+0+0 +repage -trim -format '%X %Y %w %h\n' info: |
        tr -d '+')
    cx=$((x + 3)) cy=$((y + 21))
    echo "     window at $x,$y, $w x $h (the desktop is 800 x 600)"
    # Centred: as much room left as right, above as below (give or take the frame and a taskbar).
    check "the window is centred across" test $((800 - x - w - x)) -ge -2 -a $((800 - x - w - x)) -le 2
    check "the window is centred down" test "$y" -ge 100 -a "$y" -le 140
}
click() { xdotool mousemove $((cx + $1)) $((cy + $2)) click 1; }
# A program's first window, however long a busy machine takes to start it: shots until the screen is no longer
# one colour, then one more after the window has settled.
first_shot() {
    local i
    for i in $(seq 1 40); do
        shot "$1" 1
        [ "$(convert "$out/shots/$1.png" -format '%k' info:)" -gt 1 ] && break
    done
    shot "$1" 2
}

WINEDEBUG=trace+process "$loader" explorer /desktop=shot,800x600 'C:\sea.exe' >"$out/wizard.log" 2>&1 &
first_shot 1-welcome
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
check "wizard installed the page" test -s "$base/Sea Breeze/Sea Breeze.htm"
check "wizard installed the movie" test -s "$base/Sea Breeze/Wallpaper.swf"
xdotool key Return # Finish, with the Display settings box ticked
sleep 3
timeout 60 "$wineserver" -w || true
check "Finish started the Display settings" grep -q 'Control_RunDLL desk.cpl' "$out/wizard.log"

echo "== cancel"
"$loader" explorer /desktop=shot,800x600 'C:\sea.exe' >/dev/null 2>&1 &
first_shot 5-before-cancel
xdotool key Escape
shot 5-confirm-exit
xdotool key Return # Yes is the default
set +e
timeout 30 "$wineserver" -w
code=$?
set -e
check "Cancel answered Yes ends the program" test "$code" -eq 0

echo "== uninstall by hand"
check "the wizard left the uninstaller" test -s "$base/Sea Breeze/Uninstall.exe"
"$loader" explorer /desktop=shot,800x600 'C:\TessaryDocs\Zizid Averovozos\Sea Breeze\Uninstall.exe' /UNINSTALL \
    >/dev/null 2>&1 &
first_shot 8-uninstall-confirm
xdotool key Return # Yes is the default
shot 8-uninstall-done
xdotool key Return # OK
set +e
timeout 30 "$wineserver" -w
code=$?
set -e
check "the uninstall ends after its boxes" test "$code" -eq 0
check "the uninstall removed the wallpaper's folder" test ! -e "$base/Sea Breeze"

echo "== failed install"
"$loader" explorer /desktop=shot,800x600 'C:\damaged-entry.exe' >"$out/failed.log" 2>&1 &
first_shot 6-before-failure
xdotool key Return # Next
sleep 4
shot 6-error-box 0
xdotool key Return # OK
shot 6-not-installed
check "the failed install left no folder" test ! -e "$base/Broken Reef"
xdotool key Return # Finish
set +e
timeout 30 "$wineserver" -w
code=$?
set -e
check "Finish after the failure ends the program" test "$code" -eq 0
check "and starts no Display settings" test "$(grep -c 'Control_RunDLL desk.cpl' "$out/failed.log")" -eq 0

echo "== damaged installer"
"$loader" explorer /desktop=shot,800x600 'C:\truncated.exe' >/dev/null 2>&1 &
first_shot 7-damaged
xdotool key Return # OK
set +e
timeout 30 "$wineserver" -w
code=$?
set -e
check "the damaged installer ends after its one box" test "$code" -eq 0

echo "screenshots in $out/shots"
[[ $failures -eq 0 ]] || { echo "$failures check(s) failed"; exit 1; }
