#!/usr/bin/env bash
# Takes screenshots of the maker's window under Wine on a virtual X screen: the three pages and the About box.
# Usage: scripts/screenshots.sh [WINE_PROGRAMS_DIR] [OUT_DIR] [NATIVE_BUILD_DIR]
# WINE_PROGRAMS_DIR (default build-win/wine-programs) is the Windows build that this machine's Wine runs, made by
# `make wine-programs`.
# With a native build (default build/) the maker also starts with the example movie, video and project on its
# command line, showing the preview; the data files of dist/ are put beside it.
# With ffmpeg and the native build, the maker also generates an installer from a long Flash video, and screenshots
# taken during the work show the window painting and its progress bar moving (TESSARY_SHOT_SECONDS, default 60, is
# the video's length: 400 gives a 200 MB video; TESSARY_SHOT_MOVIE names a video of one's own instead).
# Wine and the tools come from scripts/wine-env.sh.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=wine-env.sh
source "$(dirname "$0")/wine-env.sh"
wine_env_namespace "$0" "$@"

inner=""
if [ "${1:-}" = --inner ]; then
    inner=1
    shift
fi
build=$(realpath "${1:-build-win/wine-programs}")
out=$(realpath -m "${2:-$build/screenshots}")
native=$(realpath -m "${3:-build}")
source_dir=$(realpath "$(dirname "$0")/..")
mkdir -p "$out"

wine_env_install
exe="$build/maker/Tessary.exe"
[ -f "$exe" ] || { echo "screenshots.sh: $exe not built (make wine-programs)" >&2; exit 1; }
if [ -z "$inner" ] && [ -d "$source_dir/dist" ]; then
    find "$source_dir/dist" -maxdepth 1 -type f ! -name '*.exe' -exec cp -f {} "$(dirname "$exe")/" \;
fi
# What a generation needs beside the maker: the installer program and the player files of the native build.
if [ -z "$inner" ]; then
    [ -f "$(dirname "$exe")/../installer/installer.exe" ] &&
        cp -f "$(dirname "$exe")/../installer/installer.exe" "$(dirname "$exe")/installer.dat"
    [ -d "$native/data/out" ] && cp -f "$native"/data/out/* "$(dirname "$exe")/"
fi

# The long video and a project that names it, made once and kept beside the build.
movies=$build/shots-movie
video=${TESSARY_SHOT_MOVIE:-}
if [ -z "$inner" ] && [ -z "$video" ] && command -v ffmpeg >/dev/null && [ -x "$native/tools/project/tessary-make-project" ]; then
    seconds=${TESSARY_SHOT_SECONDS:-60}
    video=$movies/long-$seconds.flv
    if [ ! -f "$video" ]; then
        mkdir -p "$movies"
        # Twenty seconds of noisy picture and sound (which barely compresses, like real video), joined end to end.
        ffmpeg -y -loglevel error -f lavfi -i testsrc2=size=640x480:rate=25 -f lavfi -i anoisesrc \
            -vf noise=alls=20:allf=t -c:v flv -b:v 4M -c:a libmp3lame -t 20 "$movies/part.flv"
        for _ in $(seq 1 $(((seconds + 19) / 20))); do echo "file 'part.flv'"; done >"$movies/parts.txt"
        ffmpeg -y -loglevel error -f concat -safe 0 -i "$movies/parts.txt" -c copy -t "$seconds" "$video"
    fi
fi
if [ -z "$inner" ] && [ -n "$video" ]; then
    mkdir -p "$movies"
    win_video="Z:${video//\//\\}"
    win_output="Z:${movies//\//\\}\\long-setup.exe"
    cat >"$movies/long.ini" <<INI
[MetaData]
Version=3
GUID={5C0FFEE0-1234-4321-8765-0123456789AB}

[FlashFiles]
Count=1
Flash0=$win_video

[Settings]
FileTitle=Long Video
BackgroundColor=clBlack
TransparentBackground=0
ShowLicense=0
ShowText=0
URL=
TextColor=clBackground
TextBGColor=clWhite
TextBGTransparent=0
OutputFile=$win_output
Loop=1

INI
    "$native/tools/project/tessary-make-project" "$movies/long.qvtx" "$movies/long.ini"
fi

inner() {
    set -euo pipefail
    # A throw-away prefix of our own under the build folder; nothing of the user's Wine set-up is touched.
    wine_env_create "$build/wine-shots"

    shot() { import -window root -crop 800x600+0+0 +repage "$out/$1.png"; }
    # Driven with the keyboard: F10 opens the menu bar.
    wine_start_maker "$exe" || return 1
    shot maker-info
    # The title field refuses a colon with its message box; Enter closes the box.
    xdotool type --delay 100 "Sea:"
    sleep 1.5
    shot maker-title-filter
    xdotool key Return
    sleep 1
    menu() { xdotool key F10; sleep 0.5; xdotool key "$@"; sleep 1.5; }
    menu Right Down Down Return
    shot maker-flash
    menu Right Down Down Down Return
    shot maker-output
    menu Right Right Down Down Down Return
    sleep 1
    shot maker-about
    # Enter closes the About box; closing the main window ends the program.
    xdotool key Return
    sleep 1
    wine_stop_maker

    # Started with a file on the command line: a movie and a video show the Flash page with the preview, a project
    # opens on the first page.
    local examples="$native/data/examples"
    local name file
    for name in swf flv qvtx; do
        file="$examples/demo.$name"
        [ -f "$file" ] || continue
        wine_start_maker "$exe" "Z:${file//\//\\}" || return 1
        shot "maker-cmdline-$name"
        wine_stop_maker
    done

    # Generating from the long video: shots every two seconds while the worker packs it.
    local project=$build/shots-movie/long.qvtx
    if [ -f "$project" ]; then
        rm -f "$build/shots-movie/long-setup.exe"
        wine_start_maker "$exe" "Z:${project//\//\\}" || return 1
        # Options > Output; Shift+Tab reaches the run box, Space unticks it, Enter presses Generate.
        menu Right Down Down Down Return
        xdotool key shift+Tab; sleep 0.3; xdotool key space; sleep 0.5
        xdotool key Return
        local i
        for i in $(seq -w 1 40); do
            sleep 2
            # Pages switch while the work goes on: the window answers.
            [ "$i" = 03 ] && menu Right Down Down Return
            [ "$i" = 04 ] && menu Right Down Down Down Return
            shot "maker-generating-$i"
            # Closing asks whether to stop; Enter answers No, the default, and the work goes on.
            if [ "$i" = 05 ]; then
                xdotool key alt+F4
                sleep 1
                shot maker-stop-question
                xdotool key Return
            fi
            [ -f "$build/shots-movie/long-setup.exe" ] && break
        done
        sleep 3
        shot maker-generated
        wine_stop_maker
    fi
    wine_env_stop
}
if [ -n "$inner" ]; then
    inner
    exit 0
fi
xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inner "$build" "$out" "$native"
echo "Screenshots in $out:"
ls "$out"
